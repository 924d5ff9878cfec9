#pragma once
// The two code tables of CONFIG.1KR, which is kept in EBCDIC (code page 037).

#include <cstdint>

namespace config {

// Digits, A-Z and the punctuation ! " # $ % & ' ( ) * + , - . / : ; < = > ? @ ` get their code
// page 037 codes; a-z are written as the capitals; everything else becomes the EBCDIC blank 40h.
uint8_t asciiToEbcdic(uint8_t code);

// The codes of the digits, A-Z and . < ( + | & ! $ * ) ; - / , % _ > ? ` : # @ ' = " read as those
// characters; the small letters read as capitals; every other code, 00h included, reads as a
// blank and so separates operands.
uint8_t ebcdicToAscii(uint8_t code);

}  // namespace config
