// How texts are cut into pieces for the speech service.

#include "gtts/tokenizer.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Pieces = std::vector<std::string>;

// Concatenates times copies of unit, with nothing between them.
std::string repeat(const std::string& unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += unit;
    return out;
}

// Joins count copies of word with single spaces and no trailing one.
std::string words(const std::string& word, int count) {
    std::string out = word;
    for (int i = 1; i < count; ++i)
        out += " " + word;
    return out;
}

// "w w ... w ": long enough that what follows is split, and whose first piece is always
// "w w ... w" (99 code points).
const std::string W50 = repeat("w ", 50);
// The same 50 letters as W50 without its trailing space, which is how the first piece comes back
// once stripped.
const std::string W49 = words("w", 50);

struct Case {
    const char* name;
    std::string text;
    Pieces pieces;
};

TEST(Tokenize, CutsTextsAsTheServiceExpects) {
    // Cuts fall at 100 code points, at the last space before that when there is one; bytes do not
    // count, so 100 two-byte ç stay whole. A tone mark stays with its piece and gets a space after
    // it, and 99 letters plus ? stay one piece despite that space. A colon after a digit, a full
    // stop before a letter and a comma between digits do not split.
    const std::vector<Case> cases{
        {"short text kept whole, space added after a tone mark",
         "Olá, mundo! Tudo bem?",
         {"Olá, mundo!  Tudo bem?"}},
        {"white space of any script stripped", "\u00a0 Olá \u3000\n", {"Olá"}},
        {"exactly 100 code points, two bytes each", repeat("ç", 100), {repeat("ç", 100)}},
        {"101 code points cut at the limit", repeat("ã", 101), {repeat("ã", 100), "ã"}},
        {"101 code points cut at the last space",
         repeat("ç", 50) + " " + repeat("ã", 50),
         {repeat("ç", 50), repeat("ã", 50)}},
        {"100 plus the space after a final tone mark",
         repeat("a", 99) + "?",
         {repeat("a", 99) + "?"}},
        {"abbreviation stops dropped, even inside a word",
         repeat("Quase. ", 10) + "O Sr. Silva e o Dr. Souza; almost. fim",
         [] {
             // Once the text is long enough to be cut, each of the ten Quase. becomes its own
             // piece without its stop.
             Pieces p(10, "Quase");
             p.push_back("O Sr Silva e o Dr Souza");
             // almost loses its stop as well and joins fim, since a full stop before a letter does
             // not split.
             p.push_back("almost fim");
             return p;
         }()},
        {"one pass per abbreviation", "O mr.s. chegou", {"O mrs chegou"}},
        {"colon after a digit kept, other colons split",
         repeat("x ", 40) + "Nota: 3.5 às 10:30. Fim, ok",
         {words("x", 40) + " Nota", "3.5 às 10:30", "Fim", "ok"}},
        {"digits of any script hold a colon", W50 + "às ٣:٣٠ ok: fim", {W49, "às ٣:٣٠ ok", "fim"}},
        {"no split after a full stop and a letter",
         repeat("y ", 45) + "e.g. isto, U.S. Army. fim",
         {words("y", 45) + " e.g. isto", "U.S. Army", "fim"}},
        {"the Kelvin sign is a letter when case is ignored",
         repeat("y ", 45) + "marca X.\u212a. fim",
         {words("y", 45) + " marca", "X.\u212a. fim"}},
        {"hyphen and line feed joined, other line feeds split",
         repeat("z ", 45) + "pala-\nvra nova\nlinha",
         {words("z", 45) + " palavra", "nova", "linha"}},
        {"short text keeps CR LF after a hyphen", "pala-\r\nvra", {"pala-\r\nvra"}},
        {"no space: cut every 100",
         repeat("b", 230),
         {repeat("b", 100), repeat("b", 100), repeat("b", 30)}},
        {"words: cut at the last space before the limit",
         repeat("palavra ", 30),
         {words("palavra", 12), words("palavra", 12), words("palavra", 6)}},
        {"every other punctuation mark splits and goes",
         W50 + "a (b) [c]; d — e ¿f? ¡g! h… i",
         {W49, "a", "b", "c", "d", "e", "f?", "g!", "h", "i"}},
        {"tone marks stay with their piece",
         W50 + "Sim?Não!Talvez",
         {W49, "Sim?", "Não!", "Talvez"}},
        {"decimal commas kept", W50 + "1,5 e 2,5, ok", {W49, "1,5 e 2,5", "ok"}},
        {"a cut piece is not cleaned again", W50 + " ... ; ; , . fim", {W49, " ..", "fim"}},
        {"Esq. spelt out in any case", "vire à esq. agora", {"vire à Esquire agora"}},
        {"white space only", "   ", {}},
        {"punctuation only", "...!!!", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gtts::tokenize(c.text), c.pieces);
    }
}

} // namespace
