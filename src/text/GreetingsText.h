// The greetings in both languages, one entry per line. Spanish writes ~ for the letter n with
// tilde: the font draws that glyph in the place of the tilde.
#pragma once

constexpr int SPANISH_LINES = 52;
constexpr int ENGLISH_LINES = 48;

extern const char* const spanishGreetings[SPANISH_LINES];
extern const char* const englishGreetings[ENGLISH_LINES];
