// Fixed data of the front end: control ids, colours, fonts, labels, keyword tables, the
// insert templates, the command help and the new-model template.
#pragma once

// Colours are 0xRRGGBB; colorref() gives the Win32 COLORREF (0x00BBGGRR).
constexpr unsigned colorref(unsigned rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }

// Control ids.
enum : int {
    ID_EDIT = 100,
    ID_EXLIST = 101,
    ID_RUN = 102,
    ID_OPEN = 103,
    ID_SAVE = 104,
    ID_SAVEAS = 105,
    ID_NEW = 106,
    ID_IMPORT = 107,
    ID_ALLRES = 108,
    ID_LASTRES = 109,
    ID_MANUAL = 110,
    ID_STATUS = 112,
    ID_PROG = 113,
    ID_VIEW = 114,
    ID_RESTXT = 115,
    ID_OPENRES = 116,
    ID_FLD0 = 200,  // settings fields 200-209
    ID_INS0 = 300,  // insert buttons 300-306
    ID_HELP = 307,
    ID_MESH = 400,
    ID_CURRENTS = 401,
    ID_HDR_EX = 900,
    ID_HDR_SET = 901,
    ID_FILELABEL = 902,
    ID_HDR_RES = 903,
    ID_NECNOTE = 905,
    ID_LAB0 = 950,  // settings labels 950-959
    MSG_RUN_DONE = 0x8001,
    MSG_PREVIEW_DONE = 0x8002
};

// Window colours.
constexpr unsigned CLR_BG = 0xF4F6FA, CLR_TOOLBAND = 0xEAEFF7, CLR_SEPARATOR = 0xDDE3EC, CLR_HEAD_L = 0x0F2A52,
                   CLR_HEAD_R = 0x163668, CLR_SUBTITLE = 0xC4D2E8, CLR_STATUS_TEXT = 0x667085,
                   CLR_HEADER_TEXT = 0x163668, CLR_NOTE_TEXT = 0x9A3412, CLR_STATIC_TEXT = 0x1D2633,
                   CLR_WHITE = 0xFFFFFF;
// Owner-drawn buttons.
constexpr unsigned CLR_RUN = 0xDE8B3D, CLR_RUN_PRESSED = 0xBE7028, CLR_OPEN = 0x163668, CLR_OPEN_PRESSED = 0x0F2A52,
                   CLR_BTN_DISABLED = 0xAAB2BE, CLR_TOGGLE_ON = 0x163668, CLR_INS_FILL = 0xF3F6FB,
                   CLR_BTN_FILL = 0xEAEFF7, CLR_BTN_PRESSED = 0xD6DFEE, CLR_BTN_BORDER = 0xD6DEEA,
                   CLR_BTN_TEXT = 0x163668, CLR_BTN_TEXT_DISABLED = 0x667085;
// Examples list items.
constexpr unsigned CLR_EX_SELECTED = 0xEBF1FA, CLR_EX_ACCENT = 0xDE8B3D, CLR_EX_TITLE_SEL = 0x163668,
                   CLR_EX_TITLE = 0x1D2633, CLR_EX_FILE = 0x667085, CLR_EX_SEPARATOR = 0xEEF1F6;
// Editor syntax colours.
constexpr unsigned CLR_TEXT = 0x1D2633, CLR_COMMENT = 0x6A8A5A, CLR_KEYWORD = 0x163668, CLR_UNLISTED = 0xC0392B,
                   CLR_OPTION = 0x1F5FBF, CLR_TITLE = 0xB05A00;

// 3D view.
constexpr unsigned CLR_VIEW_BG = 0xFAFBFD, CLR_VIEW_INFO = 0x667085, CLR_VIEW_WARN = 0x9A3412, CLR_VIEW_HINT = 0x98A2B3,
                   CLR_GRID = 0xD6C8B0, CLR_GRID_NOTE = 0xA08C6E, CLR_MESH_DOT = 0x98A2B3, CLR_FEED = 0xD92D20,
                   CLR_LOAD = 0x7B4FBF, CLR_AXIS_X = 0xC0392B, CLR_AXIS_Y = 0x2E9E6B, CLR_AXIS_Z = 0x1F5FBF;
// Wire colours, by (wire number + 599) mod 6.
extern const unsigned WCOL[6];
// Current colour map: value and red, green, blue at five stops from 0 to 1.
struct CmapStop {
    double v;
    int r, g, b;
};
extern const CmapStop CMAP[5];

// Fonts, created with DEFAULT_CHARSET and ClearType quality; height is the character
// height in pixels (pass it negated); weight 400 normal, 600 semibold.
struct FontSpec {
    const wchar_t* name;  // the module variable it goes into
    const wchar_t* face;
    int height;
    int weight;
    bool fixed_pitch;
};
enum { FONT_UI, FONT_UIB, FONT_SMALL, FONT_BIG, FONT_TITLE, FONT_MONO, FONT_COUNT };
extern const FontSpec FONTS[FONT_COUNT];

// Texts of the window.
extern const wchar_t* const APP_TITLE;       // "Vantrel 1.1"
extern const wchar_t* const APP_SUBTITLE;    // header band line under the product name
extern const wchar_t* const NEC_NOTE;        // the NEC-deck note of the settings panel
extern const wchar_t* const HELP_TITLE;      // "Vantrel - commands"
extern const wchar_t* const HELP_TEXT;       // the command help, lines joined by LF
extern const wchar_t* const NEW_MODEL_TEXT;  // the new-model template, CR LF line ends
extern const wchar_t* const VIEW_HINT;       // the mouse hint at the foot of the 3D view

// Toolbar buttons in creation and placement order.
extern const wchar_t* const TOOL_LBL[8];
extern const int TOOL_ID[8];

// Keywords of the native language and NEC-2 card names, each null-terminated.
extern const wchar_t* const KW[25];
extern const wchar_t* const NECKW[34];

// Insert buttons: eight labels (the last is "Help") and seven template lines.
extern const wchar_t* const INS_LBL[8];
extern const wchar_t* const INS_TXT[7];

// Settings form: labels, default values (empty for the combo rows), combo entries and the
// material word written into the MATERIAL line per material index.
extern const wchar_t* const FORM_LBL[10];
extern const wchar_t* const FORM_DEFAULT[10];
extern const wchar_t* const GROUND_ITEMS[6];
extern const wchar_t* const MATERIAL_ITEMS[7];
extern const wchar_t* const MATK[7];
