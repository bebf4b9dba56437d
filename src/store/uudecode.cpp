#include "store/uudecode.h"

#include "mime/download_file.h"

#include <array>
#include <istream>
#include <limits>
#include <optional>
#include <string>

namespace quillet {
namespace {

constexpr size_t kAlphabetSize = 64;
constexpr size_t kMaxLineExamined = 255;
constexpr size_t kWriteChunk = 64 * 1024;
constexpr int kNotInAlphabet = -1;
constexpr char kGrave = '`';
constexpr std::string_view kXxAlphabet = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kDefaultExtension = "DAT";

/// The value of each 7-bit character.
class TDecodingTable {
public:
    static TDecodingTable Classic()
    {
        TDecodingTable table;
        for (int c = ' '; c < ' ' + static_cast<int>(kAlphabetSize); ++c)
            table.values_[c] = c - ' ';
        table.values_[kGrave] = 0;
        return table;
    }

    /// Nothing when a character occurs twice.
    static std::optional<TDecodingTable> From(std::string_view alphabet)
    {
        TDecodingTable table;
        for (size_t value = 0; value < alphabet.size(); ++value) {
            int& entry = table.values_[static_cast<unsigned char>(alphabet[value]) & 0x7F];
            if (entry != kNotInAlphabet)
                return std::nullopt;
            entry = static_cast<int>(value);
        }
        return table;
    }

    int Value(char c) const
    {
        const auto code = static_cast<unsigned char>(c);
        return code < values_.size() ? values_[code] : kNotInAlphabet;
    }
    bool Has(char c) const { return Value(c) != kNotInAlphabet; }

private:
    TDecodingTable() { values_.fill(kNotInAlphabet); }

    std::array<int, 128> values_{};
};

/// The first characters of the next line, without its LF; the rest of a long line is passed over unread.
bool ReadLine(std::istream& input, std::string& line)
{
    line.clear();
    if (input.peek() == std::istream::traits_type::eof())
        return false;
    std::array<char, kMaxLineExamined + 1> buffer{};
    input.get(buffer.data(), static_cast<std::streamsize>(buffer.size()), '\n');
    line.assign(buffer.data(), static_cast<size_t>(input.gcount()));
    if (input.fail() && !input.eof())
        input.clear();
    input.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    return true;
}

/// The characters of a "table" block up to the begin line, which is left in `line`.
std::string ReadTableAlphabet(std::istream& input, std::string& line)
{
    std::string alphabet;
    while (alphabet.size() < kAlphabetSize && ReadLine(input, line) && !line.starts_with("begin ")) {
        for (const char c : line) {
            const auto code = static_cast<unsigned char>(c);
            if (code != 0 && code <= 127 && alphabet.size() < kAlphabetSize)
                alphabet += c;
        }
        line.clear();
    }
    return alphabet;
}

/// The name of "begin <octal mode> <name>", empty when there is none (the file is then "TMP.DAT").
std::string BeginLineName(std::string_view line)
{
    line.remove_prefix(std::string_view("begin ").size());
    const auto skipBlanks = [&line] {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
    };
    skipBlanks();
    size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '7')
        ++digits;
    if (digits == 0)
        return {};
    line.remove_prefix(digits);
    skipBlanks();
    const size_t end = line.find_first_of(" \t\r\n");
    return std::string(line.substr(0, end));
}

/// Appends the bytes that the line says it carries. A character outside the alphabet, or missing, counts as 0.
void DecodeLine(const TDecodingTable& table, std::string_view line, std::string& out)
{
    const auto value = [&](size_t at) { return at < line.size() ? std::max(table.Value(line[at]), 0) : 0; };
    const int count = value(0);
    for (int done = 0, at = 1; done < count; done += 3, at += 4) {
        const int a = value(at), b = value(at + 1), c = value(at + 2), d = value(at + 3);
        const char bytes[3] = {static_cast<char>((a << 2) | (b >> 4)), static_cast<char>(((b & 0xF) << 4) | (c >> 2)),
                               static_cast<char>(((c & 0x3) << 6) | d)};
        out.append(bytes, std::min(3, count - done));
    }
}

/// Finds the begin line, reading a table block on the way; nothing at the end of the text.
std::optional<std::string> FindBegin(std::istream& input, TDecodingTable& table)
{
    std::string line;
    while (ReadLine(input, line)) {
        if (line.starts_with("table")) {
            const std::string alphabet = ReadTableAlphabet(input, line);
            if (alphabet.size() == kAlphabetSize)
                table = TDecodingTable::From(alphabet).value_or(table);
            while (!line.starts_with("begin ") && ReadLine(input, line)) {
            }
        }
        if (line.starts_with("begin "))
            return line;
    }
    return std::nullopt;
}

/// Decodes the data lines into the file; false when the first one is in no alphabet.
bool DecodeData(std::istream& input, TDecodingTable& table, TFile& file)
{
    std::string line;
    if (!ReadLine(input, line) || line.starts_with("end"))
        return true;
    if (line.empty() || !table.Has(line[0])) {
        if (line.empty() || kXxAlphabet.find(line[0]) == std::string_view::npos)
            return false;
        table = *TDecodingTable::From(kXxAlphabet);
    }
    std::string decoded;
    do {
        DecodeLine(table, line, decoded);
        if (decoded.size() >= kWriteChunk) {
            file.Append(decoded);
            decoded.clear();
        }
    } while (ReadLine(input, line) && !line.starts_with("end"));
    file.Append(decoded);
    return true;
}

} // namespace

int UudecodeToFile(std::istream& input, const Path& downloadDirectory, Path& outFileName)
{
    TDecodingTable table = TDecodingTable::Classic();
    const std::optional<std::string> begin = FindBegin(input, table);
    if (!begin)
        return kUudecodeFailed;
    const std::string name = BeginLineName(*begin);
    TFile file;
    try {
        file = CreateUniqueFile(name, downloadDirectory, kDefaultExtension);
    } catch (const TFileError&) {
        outFileName = MakeUniqueFileName(name, downloadDirectory, kDefaultExtension);
        return kUudecodeFailed;
    }
    outFileName = file.GetPath();
    bool decoded = false;
    try {
        decoded = DecodeData(input, table, file);
    } catch (const TFileError&) {
        decoded = false;
    }
    if (decoded)
        return kUudecodeOk;
    file = TFile();
    std::error_code ignored;
    std::filesystem::remove(outFileName, ignored);
    return kUudecodeFailed;
}

} // namespace quillet
