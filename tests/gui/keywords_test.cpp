// The editor colours exactly the words the solver reads: its keyword tables against the
// readers' command and card tables.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "gui_data.h"
#include "model/readers.h"

namespace {

std::set<std::string> gui_words(const wchar_t* const* table) {
    std::set<std::string> words;
    for (int i = 0; table[i]; i++) {
        std::string w;
        for (const wchar_t* p = table[i]; *p; p++) w += (char)std::toupper((int)*p);
        words.insert(w);
    }
    return words;
}

std::set<std::string> solver_words(const char* (*word)(int)) {
    std::set<std::string> words;
    for (int i = 0; word(i); i++) {
        std::string w = word(i);
        for (char& c : w) c = (char)std::toupper((unsigned char)c);
        words.insert(w);
    }
    return words;
}

}  // namespace

TEST(Keywords, EditorTablesMatchTheReaders) {
    // The native language: the same keywords on both sides.
    EXPECT_EQ(gui_words(KW), solver_words(native_keyword));
    // NEC-2: every card the reader takes into the model is coloured; the editor also knows
    // the cards the reader skips (output requests, program control).
    const std::set<std::string> neckw = gui_words(NECKW);
    for (const std::string& card : solver_words(nec_card_name)) EXPECT_EQ(neckw.count(card), 1u) << card;
    // The reader takes SY and GC inline (symbols before the fields are read, a taper with the GW
    // card before it), outside its card table.
    for (const char* card : {"SY", "GC"}) EXPECT_EQ(neckw.count(card), 1u) << card;
}
