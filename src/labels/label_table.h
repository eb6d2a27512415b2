// The label table: packed label names bound to statement record numbers, with
// the index POINTER sorted by packed name and searched by halving steps.
#pragma once

#include <cstdint>
#include <string_view>

namespace velmot {

// Packs the first 12 characters of st (the caller pads it to 12) into three
// integers, the first character in the lowest byte, each reduced to 7 bits.
void ST_INT3(std::string_view st, int32_t& rech_var, int32_t& rech_varm, int32_t& rech_varl);

// The long id of a name (without padding): 0 for one of at most 12
// characters, else its number in LONG_NAMES, entered there when new. The
// name counts with seven bits a character, as a packed name does.
int16_t LONG_NAME_ID(std::string_view name);
// The same without entering it: -1 for a long name never entered.
int16_t FIND_LONG_NAME_ID(std::string_view name);

// Enters the label definition in ST (which still ends with its colon) for the
// record INSTRUC.
void ADD_LABEL();

// Whether a name holds a character that is no printable ASCII character
// (a control character, DEL, or one of 8 bits): such a name is a syntax
// error where it is defined, so that no symbol file carries it.
inline bool HAS_UNPRINTABLE(std::string_view name) {
    bool bad = false;
    for (const char c : name) bad |= static_cast<unsigned char>(static_cast<unsigned char>(c) - 0x20u) > 0x7Eu - 0x20u;
    return bad;
}

// Searches a packed name; sets LAB_IN and returns whether it was found.
bool SUCH_LABEL(int32_t high, int32_t middel, int32_t low, int16_t long_id = 0);

// The entry SUCH_LABEL finds for a packed name (POINTER[LAB_IN]), -1 when
// it finds none, without sorting the index and without setting LAB_IN;
// SET_SEARCH_POSITION(entry) then sets LAB_IN as that search would have.
// Speed: the closing phase looks every reference up and reads no position.
int32_t FIND_LABEL(int32_t high, int32_t middel, int32_t low, int16_t long_id = 0);
void SET_SEARCH_POSITION(int32_t entry);

// Whether a packed name is a label, without a search of the index (LAB_IN
// stays as it is).
bool LABEL_DEFINED(int32_t high, int32_t middel, int32_t low, int16_t long_id);

// The definitions of a numeric local label: how many there are, and the
// entry that "1B" (forward false) or "1F" (forward true) names when written
// after the first `labels` labels of the table; -1 for none.
int32_t LOCAL_DEFINITIONS(std::string_view number);
int32_t LOCAL_LABEL(std::string_view number, bool forward, int32_t labels);

// FIND_LABEL for n packed names at once, entry[i] for the name high[i],
// middel[i], low[i], long_id[i]; false (and nothing done) once a name has been defined
// twice, when each search must go the halving steps.
bool FIND_LABELS(const int32_t* high, const int32_t* middel, const int32_t* low, const int16_t* long_id, int16_t* entry,
                 int32_t n);

}  // namespace velmot
