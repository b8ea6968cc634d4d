#include "OversizedMedia.h"

#include <cstdint>
#include <vector>

#include "TestMedia.h"

namespace orvelo::engine::test {

namespace {

constexpr unsigned kMadeSide = 16;

std::string bigEndian32(uint32_t value) {
    return {char(value >> 24), char((value >> 16) & 0xFF), char((value >> 8) & 0xFF), char(value & 0xFF)};
}

std::string littleEndian32(uint32_t value) {
    return {char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF), char(value >> 24)};
}

// PNG's chunk checksum: CRC-32 of the chunk's type and data.
uint32_t crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc ^= uint8_t(byte);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

std::string smallPicture(const std::string& name, const std::vector<std::string>& encoding = {}) {
    const std::string size = std::to_string(kMadeSide) + "x" + std::to_string(kMadeSide);
    std::vector<std::string> arguments{"-f", "lavfi", "-i", "color=c=gray:s=" + size, "-frames:v", "1"};
    arguments.insert(arguments.end(), encoding.begin(), encoding.end());
    return fileBytes(testMediaPath({name, arguments}));
}

std::string claimed(unsigned width, unsigned height, const char* extension) {
    return "claims-" + std::to_string(width) + "x" + std::to_string(height) + extension;
}

}  // namespace

std::string y4mClaiming(unsigned width, unsigned height) {
    std::string bytes = smallPicture("small-picture.y4m");
    const std::string made = " W" + std::to_string(kMadeSide) + " H" + std::to_string(kMadeSide) + " ";
    const size_t at = bytes.find(made);
    if (at == std::string::npos) return {};
    bytes.replace(at, made.size(), " W" + std::to_string(width) + " H" + std::to_string(height) + " ");
    return writeScratchFile(claimed(width, height, ".y4m"), bytes);
}

std::string aviClaiming(unsigned width, unsigned height) {
    // Raw pictures, whose size only the headers give (a coded picture would bring its own).
    std::string bytes = smallPicture("small-raw-picture.avi", {"-c:v", "rawvideo"});
    const std::string size = littleEndian32(width) + littleEndian32(height);
    // The main header's size, after its chunk's type and length and eight other fields.
    const size_t mainHeader = bytes.find("avih");
    // The stream format's picture header (BITMAPINFOHEADER): its size, then width and height.
    const size_t streamFormat = bytes.find("strf");
    if (mainHeader == std::string::npos || streamFormat == std::string::npos) return {};
    bytes.replace(mainHeader + 8 + 32, 8, size);
    bytes.replace(streamFormat + 8 + 4, 8, size);
    return writeScratchFile(claimed(width, height, ".avi"), bytes);
}

std::string pngClaiming(unsigned width, unsigned height) {
    std::string bytes = smallPicture("small-picture.png");
    // The signature, then IHDR: length, type, width, height, …, checksum over type and data.
    constexpr size_t kType = 12;
    constexpr size_t kDataBytes = 13;
    if (bytes.size() < kType + 4 + kDataBytes + 4 || bytes.compare(kType, 4, "IHDR") != 0) return {};
    bytes.replace(kType + 4, 8, bigEndian32(width) + bigEndian32(height));
    bytes.replace(kType + 4 + kDataBytes, 4, bigEndian32(crc32(bytes.substr(kType, 4 + kDataBytes))));
    return writeScratchFile(claimed(width, height, ".png"), bytes);
}

}  // namespace orvelo::engine::test
