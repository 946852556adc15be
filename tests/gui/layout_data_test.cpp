// The fixed window layout for a client size, and the fixed texts users see.
#include <gtest/gtest.h>

#include <string>

#include "gui_data.h"
#include "layout_calc.h"

namespace {
int bottom(const Place& p) { return p.y + p.h; }
int right(const Place& p) { return p.x + p.w; }
}  // namespace

TEST(Layout, ClientOfTheDefaultWindow) {
    // 1360 x 860 window: client 1346 x 822 here.
    GuiLayout L = layout_rects(1346, 822, 0);
    EXPECT_EQ(L.center.right, 992);
    EXPECT_EQ(L.set.left, 1004);
    EXPECT_EQ(L.side.bottom, 786);
    // D = int(666 * 0.52) = 346, B = (992 - 342) / 8 = 81
    EXPECT_EQ(L.view.x, 304);
    EXPECT_EQ(L.view.y, 158);
    EXPECT_EQ(L.view.w, 678);
    EXPECT_EQ(L.view.h, 306);
    EXPECT_EQ(L.ins[7].x, 304 + 7 * 85);
    EXPECT_EQ(L.ins[7].y, 470);
    EXPECT_EQ(L.ins[7].w, 81);
    EXPECT_EQ(L.edit.y, 504);
    EXPECT_EQ(L.edit.h, 272);
    EXPECT_EQ(L.vb[0].x, 794);
    EXPECT_EQ(L.vb[1].x, 886);
    EXPECT_EQ(L.file_label.w, 350);
    EXPECT_EQ(L.tool[4].x, 476);
    EXPECT_EQ(L.tool[5].x, 606);
    EXPECT_EQ(L.tool[7].x, 852);
    EXPECT_EQ(L.ex_list.h, 620);
    EXPECT_EQ(L.fld[0].x, 1174);
    EXPECT_EQ(L.fld[0].y, 160);
    EXPECT_EQ(L.lab[9].y, 160 + 279 + 4);
    EXPECT_EQ(L.fld[0].h, 26);
    EXPECT_EQ(L.fld[4].h, 260);
    EXPECT_EQ(L.fld[7].h, 260);
    EXPECT_EQ(L.run.y, 476);
    EXPECT_EQ(L.res_txt.y, 562);
    EXPECT_EQ(bottom(L.res_txt), 822 - 88);
    EXPECT_EQ(L.open_res.y, 742);
    EXPECT_EQ(L.status.w, 1066);
    EXPECT_EQ(L.prog.x, 1096);

    // The NEC-deck note moves the form and everything under it down by 40 pixels.
    GuiLayout N = layout_rects(1346, 822, 1);
    for (int r = 0; r < 10; ++r) {
        EXPECT_EQ(N.fld[r].y, L.fld[r].y + 40) << r;
        EXPECT_EQ(N.lab[r].y, L.lab[r].y + 40) << r;
    }
    EXPECT_EQ(N.run.y, L.run.y + 40);
    EXPECT_EQ(N.res_hdr.y, L.res_hdr.y + 40);
    EXPECT_EQ(N.open_res.y, L.open_res.y);
}

TEST(Layout, PiecesStayApartForEveryUsableSize) {
    for (int W = 1134; W <= 2600; W += 37)
        for (int H = 681; H <= 1600; H += 29)
            for (int note = 0; note < 2; ++note) {
                GuiLayout L = layout_rects(W, H, note);
                SCOPED_TRACE(::testing::Message() << W << "x" << H << " note " << note);
                EXPECT_LT(bottom(L.view), L.ins[0].y);
                EXPECT_LT(bottom(L.ins[0]), L.edit.y);
                EXPECT_LE(bottom(L.edit), L.center.bottom);
                EXPECT_LE(right(L.ins[7]), L.center.right);
                EXPECT_LE(right(L.vb[1]), L.center.right);
                EXPECT_LT(L.center.right, L.set.left);
                EXPECT_LE(right(L.tool[7]), W);
                EXPECT_LT(bottom(L.fld[9]), L.run.y);
                if (note) {
                    EXPECT_LE(bottom(L.nec_note), L.fld[0].y);
                }
                EXPECT_LE(bottom(L.open_res), H - 36);
                EXPECT_GE(L.res_txt.h, 0);
            }
    GuiLayout tiny = layout_rects(10, 10, 1);  // a minimised window: nothing negative
    EXPECT_EQ(tiny.view.w, 0);
    EXPECT_EQ(tiny.edit.h, 0);
    EXPECT_EQ(tiny.res_txt.h, 0);
}

TEST(FixedTexts, TemplatesHelpAndTables) {
    // Blanks before the comment of each template line (none on the wire line).
    const int blanks[7] = {0, 8, 15, 8, 36, 35, 32};
    for (int i = 0; i < 7; ++i) {
        std::wstring t = INS_TXT[i];
        EXPECT_GE(t.size(), 36u) << i;
        EXPECT_LE(t.size(), 120u) << i;
        size_t h = t.find(L'#');
        if (i == 0) {
            EXPECT_EQ(h, std::wstring::npos);
            continue;
        }
        ASSERT_NE(h, std::wstring::npos) << i;
        size_t b = t.find_last_not_of(L' ', h - 1);
        EXPECT_EQ(int(h - b - 1), blanks[i]) << i;
    }
    std::wstring help = HELP_TEXT;
    EXPECT_NE(help.back(), L'\n');
    EXPECT_NE(help.find(L"d=.. | r=.. | awg=..  [seg=n]"), std::wstring::npos);
    EXPECT_NE(help.find(L"\n\t\t\tsommerfeld: exact"), std::wstring::npos);
    EXPECT_EQ(colorref(0xDE8B3D), 0x3D8BDEu);
}
