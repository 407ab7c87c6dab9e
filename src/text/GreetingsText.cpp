/*
 * Defines the two greeting tables, one scroller line per entry. The shared names and the credits
 * come in through macros, so both languages list them identically. The scroller cycles through
 * lastLine_ + 1 advances of 4 seconds each: 52 lines give a 208-second round in Spanish and 48
 * give 192 seconds in English. With ten lines to a page, the first page holds entries 0 to 9 and
 * the tenth advance opens a page that starts at entry 10 (DOTS55 in Spanish). An empty entry still
 * takes a row and an advance.
 */
#include "text/GreetingsText.h"

// Dotted rules used as separators. Each longer rule is built from the shorter one by
// string-literal concatenation, adding 4 dots and then 5. The centred holiday lines are padded
// with blanks on both sides to the width of the DOTS46 rules around them.
#define DOTS46 ".............................................."
#define DOTS50 DOTS46 "...."
#define DOTS55 DOTS50 "....."

// Greeted people, the same in both languages.
#define GREETED_PEOPLE                                          \
    "zurdo, mandarina, kilohertz, pixelina, brujula,",          \
    "galleta, nubarron, tarambana, ohmio, calcetin,",           \
    "lunatica, trasgo, vinilo, marmota, cobalto, escarcha,",    \
    "remolino, bigote, murcielaga, faro, tostada, kiwi,",       \
    "zigzag, pimienta, cachalote, gominola, tiza, lapiz,",      \
    "bruma, cascabel, ornitorrinco, ribete, sotavento,",        \
    "mermelada, carambola, pespunte, alcaparra, hipo,",         \
    "tornillo, golondrina, nenufar, quilate, farola,",          \
    "pelusa, chispa, zarzamora, alfeizar, bellota, trompo,",    \
    "grumete, pinguino, menta, corchea, bisagra, cometa,",      \
    "azafran, centella, morsa, trebol, buhardilla, mimbre,",    \
    "cuarzo, berenjena, garbanzo, pizarra, candil, ciruela,",   \
    "abedul, tamboril, hojaldre, sardina, mochuelo, avispa,",   \
    "perdiz, plumero, rosquilla, arandano, tejon, tilde,",      \
    "nogal, chirimoya, petardo, brasa, cigala, moscardon"

// Expands to three separate entries, so each table counts the credits as three lines, and so does
// SPANISH_LINES or ENGLISH_LINES.
#define CREDITS                                 \
    "kelp - code",                              \
    "tinta - visuals",                          \
    "zumbido - music score and fonts"

// Sized by the declarations in the header: a missing or extra line does not compile.
const char* const spanishGreetings[] = {
    "En estas fechas tan se~aladas para la escena",
    "Lumo se siente orgulloso y feliz de estar aqui",
    "para desearos en paz y armonia....",
    "unas felices fiestas con los vuestros",
    "y un prospero a~o nuevo 2004",
    "(ojo con los polvorones Nevadix, que empachan)",
    "",
    "Deseamos para el proximo a~o muchas producciones",
    "que cunda el buen rollito entre todos nosotros",
    "la escena nos une y nos divierte ;)",
    DOTS55,
    "y saludamos con un fuerte abrazo a todos estos",
    "grupos extranjeros o nacionales que inspiran good rollo",
    "Pixel Monjes, Tortuga Binaria, Nube de Silicio,",
    "Los Raster Errantes, Copper Gatos, Vectorwald,",
    "Bitbrisa, Octal Octopus, Sinusoide Sur, Trackerhaus,",
    "Kaleidokrypt, Moire Mansion, Polvo de Scanline,",
    "Bucle Infinito, Nibble Nomads y Byteberg",
    "y a las personas que hacen grande la escena",
    DOTS50,
    GREETED_PEOPLE,
    "...y para todos aquellos que faltan tambien ",
    DOTS46,
    DOTS46,
    "         FELIZ NAVIDAD y PROSPERO 2004        ",
    DOTS46,
    DOTS46,
    DOTS46,
    DOTS46,
    DOTS46,
    "proudly brought to you by :",
    CREDITS,
    DOTS46,
    "tinta: este a~o pinte cada pixel con turron en la mano",
    "SECRET MODE teclas Q W E R T Y cambio de camaras",
    "SECRET MODE tecla X, modo paseante (pa gamers)",
};

// Has four fewer entries than the Spanish table. The scroller slots after entry 47 keep whatever
// they held, and lastLine_ stops the English text at 47. GREETED_PEOPLE starts here at entry 16
// instead of entry 20.
const char* const englishGreetings[] = {
    "Lumo wishes everyone reading these lines",
    "a merry xmas holidays and a warm",
    "and harmonious 2004 new year",
    "enjoy this holidays with your relatives",
    "and give the best of you to them!!! cheers!!",
    "We hope not missing anyone, here comes the salutes!",
    "Pixel Monjes, Tortuga Binaria, Nube de Silicio,",
    "Los Raster Errantes, Copper Gatos, Vectorwald, Bitbrisa,",
    "Octal Octopus, Sinusoide Sur, Trackerhaus, Kaleidokrypt,",
    "Moire Mansion, Polvo de Scanline, Bucle Infinito,",
    "Nibble Nomads, Byteberg, Fosforo Verde, Glitch Garden,",
    "Hexa Hermanos, Blitter Bandidos, Chipfalter, Demolinos,",
    "Plasmafiesta, Subpixel Society, Rotozoom Riders,",
    "Voxel Valley, Checkerboard Choir and all the rest",
    "y a las personas que hacen grande la escena",
    DOTS50,
    GREETED_PEOPLE,
    "cheers to everybody on the scene from our heart",
    DOTS46,
    DOTS46,
    "     Merry XMAS and better wishes on 2004     ",
    DOTS46,
    DOTS46,
    DOTS46,
    DOTS46,
    DOTS46,
    "proudly brought to you by :",
    CREDITS,
    DOTS46,
    "tinta: this year every pixel was painted with nougat at hand",
    "SECRET MODE teclas Q W E R T Y change cameras",
    "SECRET MODE tecla X, walker mode (for gamers)",
};
