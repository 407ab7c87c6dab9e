/*
 * Checks the built-in greeting text line by line, through a Spanish scroller and one switched to
 * English. Some lines must match exactly; others only keep their slot, a length range and a comma.
 * A final pass bounds every line's length and character set. The English table has four fewer
 * lines ahead of the greetings to people, so much of its later content sits at the Spanish slot
 * minus four.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "text/GreetingsScroller.h"

namespace {

// A row of n dots, as used for the separator lines.
std::string dots(int n) { return std::string(std::size_t(n), '.'); }

struct Slot {
    int index;
    std::string text;
};

// Returned by value, so each test works on its own scroller.
GreetingsScroller spanish() { return GreetingsScroller(); }
GreetingsScroller english() {
    GreetingsScroller s;
    s.useEnglish();
    return s;
}

// Compared through std::string so that a mismatch prints both texts, with the slot index in the
// message.
void expectSlots(const GreetingsScroller& s, const std::vector<Slot>& slots) {
    for (const Slot& slot : slots) EXPECT_EQ(s.line(slot.index), slot.text) << "slot " << slot.index;
}

// The slot range is inclusive: each line's strlen must lie in [lo, hi] and the line must contain a
// comma.
void expectLengths(const GreetingsScroller& s, int from, int to, std::size_t lo, std::size_t hi) {
    for (int i = from; i <= to; ++i) {
        const std::size_t n = std::strlen(s.line(i));
        EXPECT_GE(n, lo) << "slot " << i << ": " << s.line(i);
        EXPECT_LE(n, hi) << "slot " << i << ": " << s.line(i);
        EXPECT_NE(std::strchr(s.line(i), ','), nullptr) << "slot " << i;
    }
}

TEST(GreetingsText, SpanishQuotedLinesStandAsWritten) {
    std::vector<Slot> slots = {
        {0, "En estas fechas tan se~aladas para la escena"},
        {2, "para desearos en paz y armonia...."},
        {3, "unas felices fiestas con los vuestros"},
        {4, "y un prospero a~o nuevo 2004"},
        {6, ""},
        {7, "Deseamos para el proximo a~o muchas producciones"},
        {8, "que cunda el buen rollito entre todos nosotros"},
        {9, "la escena nos une y nos divierte ;)"},
        {10, dots(55)},
        {11, "y saludamos con un fuerte abrazo a todos estos"},
        {12, "grupos extranjeros o nacionales que inspiran good rollo"},
        {18, "y a las personas que hacen grande la escena"},
        {19, dots(50)},
        {35, "...y para todos aquellos que faltan tambien "},
        {38, "         FELIZ NAVIDAD y PROSPERO 2004        "},
        {44, "proudly brought to you by :"},
        {48, dots(46)},
        {50, "SECRET MODE teclas Q W E R T Y cambio de camaras"},
        {51, "SECRET MODE tecla X, modo paseante (pa gamers)"},
    };
    // Slots 36 to 43 are 46-dot rows around slot 38, whose banner is padded with 9 and 8 spaces to
    // the same 46 characters.
    for (int i : {36, 37, 39, 40, 41, 42, 43}) slots.push_back({i, dots(46)});
    expectSlots(spanish(), slots);
}

TEST(GreetingsText, EnglishQuotedLinesStandAsWritten) {
    std::vector<Slot> slots = {
        {1, "a merry xmas holidays and a warm"},
        {2, "and harmonious 2004 new year"},
        {3, "enjoy this holidays with your relatives"},
        {4, "and give the best of you to them!!! cheers!!"},
        {5, "We hope not missing anyone, here comes the salutes!"},
        {14, "y a las personas que hacen grande la escena"},
        {15, dots(50)},
        {31, "cheers to everybody on the scene from our heart"},
        {34, "     Merry XMAS and better wishes on 2004     "},
        {40, "proudly brought to you by :"},
        {44, dots(46)},
        {46, "SECRET MODE teclas Q W E R T Y change cameras"},
        {47, "SECRET MODE tecla X, walker mode (for gamers)"},
    };
    // The same frame four slots earlier: 32 to 39 around the banner at 34, padded with 5 and 5
    // spaces to 46.
    for (int i : {32, 33, 35, 36, 37, 38, 39}) slots.push_back({i, dots(46)});
    expectSlots(english(), slots);
}

TEST(GreetingsText, OwnLinesKeepTheirSlotsAndLengths) {
    const GreetingsScroller es = spanish();
    const GreetingsScroller en = english();
    // rfind at position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(std::string(es.line(1)).rfind("Lumo ", 0), 0u);
    EXPECT_EQ(std::string(en.line(0)).rfind("Lumo ", 0), 0u);
    EXPECT_GT(std::strlen(es.line(5)), 0u);

    expectLengths(es, 13, 17, 36, 53);  // greeted groups
    expectLengths(en, 6, 13, 36, 59);
    // Spanish slots 20..34 hold the greeted people; the loop below shows English keeps them at
    // 16..30.
    expectLengths(es, 20, 34, 39, 56);  // greeted people, the same in both
    for (int i = 0; i < 15; ++i) EXPECT_STREQ(en.line(16 + i), es.line(20 + i));

    // Credits: "handle - role"; the remark begins with one of those handles and a colon.
    const char* const roles[] = {"code", "visuals", "music score and fonts"};
    std::vector<std::string> handles;
    for (int k = 0; k < 3; ++k) {
        // The three credit lines match across languages, and each splits at its first " - " into a
        // non-empty handle and the expected role.
        const std::string credit = es.line(45 + k);
        EXPECT_EQ(credit, en.line(41 + k));
        const std::size_t dash = credit.find(" - ");
        ASSERT_NE(dash, std::string::npos) << credit;
        EXPECT_GT(dash, 0u);
        EXPECT_EQ(credit.substr(dash + 3), roles[k]);
        handles.push_back(credit.substr(0, dash));
    }
    // Spanish slot 49 and English slot 45 must each start with one of the three handles followed
    // by a colon.
    for (const std::string& remark : {std::string(es.line(49)), std::string(en.line(45))}) {
        bool byAMaker = false;
        for (const std::string& h : handles) byAMaker |= remark.rfind(h + ":", 0) == 0;
        EXPECT_TRUE(byAMaker) << remark;
    }
}

TEST(GreetingsText, EveryLineFitsItsSlotAndOnlySlotSixIsEmpty) {
    for (const GreetingsScroller& s : {spanish(), english()}) {
        for (unsigned i = 0; i <= s.lastLine(); ++i) {
            const std::size_t n = std::strlen(s.line(int(i)));
            // No line is longer than 89 characters.
            EXPECT_LE(n, 89u) << "slot " << i;
            // Only the Spanish table, whose last line is 51, has an empty slot, and only slot 6.
            EXPECT_EQ(n == 0, s.lastLine() == 51 && i == 6) << "slot " << i;
            for (const char* p = s.line(int(i)); *p; ++p) {
                // Printable ASCII only, and no '%', which a printf-style format would read as a
                // conversion.
                EXPECT_TRUE(*p >= 32 && *p <= 126) << "slot " << i;
                EXPECT_NE(*p, '%') << "slot " << i;
            }
        }
    }
}

}  // namespace
