#include "foundation/UtilScramble.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "foundation/UtilString.h"

namespace molvex {

namespace {

// Only the low 16 bits of an entry are used. They all lie in 0x0400..0xD6FF outside the block
// 0x2000..0x207F, and XOR with a Base64 character (below 128) changes only the low 7 bits, so a
// scrambled unit is never a control character, a line or paragraph separator or a surrogate.
constexpr std::array<uint32_t, 200> kScrambleTable = {
    0x0F193BEA, 0x42718E90, 0xEE4413D6, 0x50C4B90E, 0xDF6F2429, 0x373D7AC1, 0xF9C127C5, 0x6221326F, 0x424B85E6,
    0x14E1B23B, 0x8D60BE55, 0x153C1E8F, 0x36A1CFEA, 0xC81EB068, 0x08AF8984, 0x88CBA38F, 0xEB831678, 0xA641583F,
    0x8A08C2AA, 0x0DF45EDD, 0xB3A95FBB, 0x8A1A3DD9, 0xC8E307CD, 0xDA54AA25, 0x28D623D6, 0x69915BA2, 0x2B59CC2D,
    0x8FB08634, 0xD5C93151, 0xDD388BCA, 0x72510E0B, 0x1C8309FE, 0xD3C6346B, 0x04DD22D3, 0x5D02A5F3, 0xF926AB23,
    0x18ED8486, 0xE853708F, 0x7CF38379, 0xB42730A4, 0x64FE91A1, 0xF5C5C7B3, 0xBC2C4921, 0x10C51D4A, 0x3168D39A,
    0x7DCA9086, 0x7A2AB323, 0xECBA938C, 0xF1C6958F, 0xA5C97AF1, 0xE81B8823, 0x9038340D, 0x4A583B72, 0x35154E9C,
    0x8EB71B16, 0x1A253E8A, 0xED354D59, 0x21A363F6, 0xB3F58FE3, 0xEB790BD6, 0x1ACDBB8C, 0xC7601D9D, 0xB1F61259,
    0x18D85D65, 0xC08ACCE4, 0x3D274558, 0x4C0FC6A9, 0xBD0B116F, 0x5831A570, 0xD9E5B536, 0x470FA1A5, 0x095F2CB7,
    0xAC3696D4, 0x4198C793, 0x1A354A70, 0x656FD46A, 0xBD2B5D0B, 0x789A1EC9, 0x0C702C67, 0x0F148C9C, 0x6CBCD100,
    0x18AA80E0, 0x9ADEB7E5, 0x6513A309, 0x7D958791, 0x8635535A, 0xFEB68399, 0x00A8AB92, 0xC4E67DE3, 0x3D0FD3A1,
    0x4E752A6B, 0x527EBA04, 0xBA9C5F6B, 0x86474485, 0xD089791C, 0x212A2C1D, 0x2C6B8C7D, 0x03F663D2, 0xC247A432,
    0x6C109FEF, 0x983793A5, 0x71A70C39, 0x5D7A5536, 0x6475AF6C, 0x195F4F02, 0xD20C5259, 0x0B76208E, 0x12DA79AF,
    0xD39175A9, 0xEF9609A7, 0x9E833A43, 0xE30A0A16, 0x2CEC95D9, 0x98EF545C, 0x58E23D94, 0x075EB90E, 0x403697CE,
    0x997B2539, 0x17381956, 0x07ABC52C, 0xE1A76552, 0xF2405711, 0x77E766E2, 0x14DC6551, 0x2626A8FD, 0xD94C1E29,
    0xBB5C1AFA, 0x04FDA47B, 0xCDF41806, 0x8951D1E0, 0x599C7865, 0x543B254C, 0x370E89B5, 0x2081838C, 0xF1FE3CD4,
    0xB1BD9B4E, 0x910B698A, 0x65D268EC, 0x4BFC98AB, 0x02A86297, 0xA3F357F4, 0xC9105017, 0x6B2BB447, 0xB59F36F6,
    0x75BF35E9, 0x6835C599, 0xB8211880, 0xC03D3ED9, 0x8B019A2C, 0x75789822, 0xC5E52155, 0xBA9D1C03, 0xBC533BD2,
    0x0B9AA2FD, 0x10D467CE, 0x56417E75, 0xBB6383A6, 0x307D28B2, 0xABF1B069, 0x40C812C5, 0xF3455DAC, 0x241A3007,
    0xB32E9530, 0x68F5636D, 0x40B919A1, 0x6FDE90ED, 0x62CB8AFF, 0xF0427DB6, 0x87616177, 0x65F71078, 0xBAC89634,
    0xF674C764, 0x597F56F9, 0x78824860, 0x47629489, 0x9719A4DC, 0x3772B43C, 0x385B0D05, 0x52C20943, 0x63292A98,
    0xD7C6C1DA, 0x5C63CB08, 0x8B759A02, 0xCB1845E3, 0xED13352D, 0x031F2C7A, 0x291F7204, 0xE5DB29A3, 0xC1E7C1DA,
    0xBB5A806D, 0x29AFB69A, 0x4411D302, 0x9FB985D6, 0xE225321D, 0xBB4D4064, 0x7E7C7CF7, 0x79E6C05F, 0x392F5970,
    0x1C98C229, 0x0644B928,
};

// The key word of the positions 200, 400, ..., which have no table entry.
constexpr char16_t kScrambleWordZero = 0x5A3C;

constexpr bool StorableWord(uint32_t word) {
    word &= 0xFFFF;
    return word >= 0x0400 && word <= 0xD6FF && (word >> 7) != (0x2000 >> 7);
}

constexpr bool StorableTable() {
    for (uint32_t entry : kScrambleTable) {
        if (!StorableWord(entry)) return false;
    }
    return StorableWord(kScrambleWordZero);
}

static_assert(StorableTable(), "a key word would let a scrambled unit become unsafe in a text line");

// Positions count from 1; entry n of the table is kScrambleTable[n - 1].
char16_t ScrambleWord(size_t position) {
    const size_t entry = position % kScrambleTable.size();
    return entry == 0 ? kScrambleWordZero : static_cast<char16_t>(kScrambleTable[entry - 1] & 0xFFFF);
}

// EVP_EncodeBlock and EVP_DecodeBlock take int lengths; long texts go through in chunks that
// keep whole Base64 quanta (3 bytes / 4 characters).
constexpr size_t kChunkBytes = 3 * 1024;
constexpr size_t kChunkChars = 4 * 1024;

std::string Base64Encode(const std::string& bytes) {
    std::string result;
    result.reserve((bytes.size() + 2) / 3 * 4);
    unsigned char out[kChunkChars + 1];
    for (size_t offset = 0; offset < bytes.size(); offset += kChunkBytes) {
        const size_t length = std::min(kChunkBytes, bytes.size() - offset);
        const int written = EVP_EncodeBlock(out, reinterpret_cast<const unsigned char*>(bytes.data() + offset),
                                            static_cast<int>(length));
        result.append(reinterpret_cast<const char*>(out), static_cast<size_t>(written));
    }
    return result;
}

bool IsBase64Char(char16_t ch) {
    return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9') || ch == u'+' ||
           ch == u'/';
}

// Strict: only the standard alphabet, whole quanta, "=" only as the last one or two characters.
// EVP_DecodeBlock itself skips blanks, ignores trailing "-" and reads an inner "=" as zero bits.
bool Base64Decode(const TString& text, std::string& bytes) {
    if (text.size() % 4 != 0) return false;
    size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == u'=') ++padding;
    std::string ascii;
    ascii.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i];
        if (!IsBase64Char(ch) && !(ch == u'=' && i >= text.size() - padding)) return false;
        ascii += static_cast<char>(ch);
    }
    bytes.clear();
    bytes.reserve(ascii.size() / 4 * 3);
    unsigned char out[kChunkBytes];
    for (size_t offset = 0; offset < ascii.size(); offset += kChunkChars) {
        const size_t length = std::min(kChunkChars, ascii.size() - offset);
        const int written = EVP_DecodeBlock(out, reinterpret_cast<const unsigned char*>(ascii.data() + offset),
                                            static_cast<int>(length));
        if (written < 0) return false;
        bytes.append(reinterpret_cast<const char*>(out), static_cast<size_t>(written));
    }
    // EVP_DecodeBlock answers whole quanta: the padding characters come back as zero bytes.
    bytes.resize(bytes.size() - padding);
    return true;
}

}  // namespace

TString ScrambleString(TStringView text) {
    if (text.empty()) return TString();
    const std::string base64 = Base64Encode(StrToUtf8(text));
    TString result(base64.size(), u'\0');
    for (size_t i = 0; i < base64.size(); ++i) {
        result[i] = static_cast<char16_t>(static_cast<unsigned char>(base64[i]) ^ ScrambleWord(i + 1));
    }
    return result;
}

TString UnscrambleString(TStringView text) {
    if (text.empty()) return TString();
    TString base64(text.size(), u'\0');
    for (size_t i = 0; i < text.size(); ++i) base64[i] = static_cast<char16_t>(text[i] ^ ScrambleWord(i + 1));
    std::string bytes;
    if (!Base64Decode(base64, bytes)) return TString();
    return Utf8ToStr(bytes);
}

TString NewLongToken() { return NewGuidId() + NewGuidId(); }

}  // namespace molvex
