#include "gtts/tokenizer.hpp"

#include "gtts/code_points.hpp"

#include <algorithm>
#include <array>

namespace gtts {
namespace {

using Text = std::u32string;
using View = std::u32string_view;

constexpr bool is_tone_mark(char32_t c) {
    return c == U'?' || c == U'!' || c == U'\uFF1F' || c == U'\uFF01';
}

// Split points that are not tone marks, full stops, commas or colons; each is dropped.
constexpr std::array<char32_t, 16> other_punctuation{
    U'\u00A1', U'(', U')',      U'[',      U']',      U'\u00BF', U'\u2026', U'\u2025',
    U'\u060C', U';', U'\u2014', U'\u3002', U'\uFF0C', U'\u3001', U'\uFF1A', U'\n'};

bool is_other_punctuation(char32_t c) {
    return std::find(other_punctuation.begin(), other_punctuation.end(), c) !=
           other_punctuation.end();
}

bool is_punctuation(char32_t c) {
    return is_tone_mark(c) || c == U'.' || c == U',' || c == U':' || is_other_punctuation(c);
}

bool is_ascii_space(char32_t c) {
    return c == U' ' || (c >= U'\t' && c <= U'\r');
}

bool is_ascii_letter_ignoring_case(char32_t c) {
    for (char l = 'a'; l <= 'z'; ++l)
        if (same_letter_ignoring_case(c, l)) return true;
    return false;
}

// Whether text[at - word.size(), at) spells `word` (lower-case ASCII), case ignored.
bool spelt_before(View text, size_t at, std::string_view word) {
    if (at < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (!same_letter_ignoring_case(text[at - word.size() + i], word[i])) return false;
    return true;
}

// --- Cleaning, one pass per rule as the package runs them. ---

Text space_after_tone_marks(View text) {
    Text out;
    for (const char32_t c : text) {
        out.push_back(c);
        if (is_tone_mark(c)) out.push_back(U' ');
    }
    return out;
}

Text join_hyphenated_lines(View text) {
    Text out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U'-' && i + 1 < text.size() && text[i + 1] == U'\n') {
            ++i;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

// Each abbreviation is its own pass over the result of the one before, so "mr.s." loses both
// stops, as it did in the package.
Text drop_abbreviation_stops(Text text) {
    constexpr std::array<std::string_view, 9> abbreviations{"dr",   "jr",   "mr", "mrs", "ms",
                                                            "msgr", "prof", "sr", "st"};
    for (const auto abbreviation : abbreviations) {
        Text out;
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] != U'.' || !spelt_before(text, i, abbreviation)) out.push_back(text[i]);
        text = std::move(out);
    }
    return text;
}

Text spell_out_esquire(View text) {
    Text out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i + 4 <= text.size() && text[i + 3] == U'.' && spelt_before(text, i + 3, "esq")) {
            out += U"Esquire";
            i += 3;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

Text clean(View text) {
    Text t = space_after_tone_marks(text);
    t = join_hyphenated_lines(t);
    t = drop_abbreviation_stops(std::move(t));
    return spell_out_esquire(t);
}

// --- Splitting. ---

// Length of the separator that starts at text[i], or 0. The alternatives are tried in this
// order and each looks back at the text as it stands.
size_t separator_at(View text, size_t i) {
    const char32_t c = text[i];
    // The character after a tone mark (the space cleaning put there): the mark stays.
    if (i > 0 && is_tone_mark(text[i - 1]) && c != U'\n') return 1;
    // ". " or ", ", unless a full stop and a letter come just before ("e.g. ", "U.S. ").
    if ((c == U'.' || c == U',') && i + 1 < text.size() && text[i + 1] == U' ') {
        const bool initialism =
            i >= 2 && text[i - 2] == U'.' && is_ascii_letter_ignoring_case(text[i - 1]);
        if (!initialism) return 2;
    }
    // A colon, unless it follows a digit ("10:30").
    if (c == U':' && !(i > 0 && is_decimal_digit(text[i - 1]))) return 1;
    return is_other_punctuation(c) ? 1 : 0;
}

std::vector<Text> split(View text) {
    std::vector<Text> pieces;
    size_t start = 0;
    for (size_t i = 0; i < text.size();) {
        if (const size_t n = separator_at(text, i); n > 0) {
            pieces.emplace_back(text.substr(start, i - start));
            i += n;
            start = i;
        } else {
            ++i;
        }
    }
    pieces.emplace_back(text.substr(start));
    return pieces;
}

bool only_punctuation_and_space(View piece) {
    return std::all_of(piece.begin(), piece.end(),
                       [](char32_t c) { return is_punctuation(c) || is_ascii_space(c); });
}

std::vector<Text> clean_pieces(const std::vector<Text>& pieces) {
    std::vector<Text> out;
    for (const auto& piece : pieces)
        if (!only_punctuation_and_space(piece)) out.emplace_back(strip(piece));
    return out;
}

// Cuts at the last space before the limit, or at the limit when there is none; the space
// leads the rest and is dropped there. Pieces made here are not cleaned again.
void minimize(View piece, std::vector<Text>& out) {
    while (true) {
        if (!piece.empty() && piece.front() == U' ') piece.remove_prefix(1);
        if (piece.size() <= max_piece_chars) {
            out.emplace_back(piece);
            return;
        }
        const size_t space = piece.substr(0, max_piece_chars).rfind(U' ');
        const size_t cut = space == View::npos ? max_piece_chars : space;
        out.emplace_back(piece.substr(0, cut));
        piece.remove_prefix(cut);
    }
}

std::vector<std::string> to_utf8_nonempty(const std::vector<Text>& pieces) {
    std::vector<std::string> out;
    for (const auto& piece : pieces)
        if (!piece.empty()) out.push_back(to_utf8(piece));
    return out;
}

} // namespace

std::vector<std::string> tokenize(std::string_view text) {
    const Text whole = to_code_points(text);
    const Text cleaned = clean(strip(whole));
    if (cleaned.size() <= max_piece_chars) return to_utf8_nonempty(clean_pieces({cleaned}));

    std::vector<Text> pieces;
    for (const auto& piece : clean_pieces(split(cleaned)))
        minimize(piece, pieces);
    return to_utf8_nonempty(pieces);
}

} // namespace gtts
