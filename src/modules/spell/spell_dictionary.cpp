/*
 * Decides whether a word is right and what it might be instead, from two sources: the user's word
 * list, kept as a set of UTF-8 words, and a Hunspell dictionary that works in its own character
 * set. The two are opened independently and either may be absent. A check asks the user's list
 * first and Hunspell second, while suggestions come from Hunspell alone. Words are encoded on the
 * way into Hunspell and decoded on the way back.
 */
#include "modules/spell/spell_dictionary.h"

#include "platform/qt_text.h"
#include "platform/text.h"
#include "platform/utf8.h"

#include <hunspell/hunspell.hxx>

namespace quillet {
namespace {

constexpr std::string_view kAmerican = "american";
constexpr std::string_view kOldEnding = ".vtd";
constexpr std::string_view kAmericanHunspell = "en_US";

QStringConverter::Encoding EncodingOf(const QByteArray& name)
{
    const QByteArray upper = name.toUpper();
    if (upper == "ISO8859-1" || upper == "ISO-8859-1" || upper == "LATIN1")
        return QStringConverter::Latin1;
    // A name that Qt does not know falls back to UTF-8, so the caller always has a working
    // converter.
    return QStringConverter::encodingForName(name.constData()).value_or(QStringConverter::Utf8);
}

QString Decode(const QByteArray& encoding, const std::string& bytes)
{
    // The converter is looked up by name first, which may cover more sets than the built-in ones
    // that EncodingOf can give.
    QStringDecoder decoder(encoding.constData());
    if (!decoder.isValid())
        decoder = QStringDecoder(EncodingOf(encoding));
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

} // namespace

std::vector<Path> DictionaryDirectories()
{
    // The first directory that holds both files wins. The first entry is relative to the working
    // directory, so a dictionary there hides an installed one of the same name.
    return {Path("dictionaries"), Path("/usr/share/hunspell"), Path("/usr/share/myspell"),
            Path("/usr/share/myspell/dicts")};
}

std::string HunspellNameOf(std::string_view name)
{
    // " American.VTD " loses its blanks and its ending and becomes "en_US"; "de_DE.vtd" becomes
    // "de_DE". A name with nothing left also means "en_US".
    std::string_view base = Trim(name);
    if (EndsWithNoCase(base, kOldEnding))
        base.remove_suffix(kOldEnding.size());
    if (base.empty() || EqualsNoCase(base, kAmerican))
        return std::string(kAmericanHunspell);
    return std::string(base);
}

TSpellDictionary::TSpellDictionary() = default;
TSpellDictionary::~TSpellDictionary() = default;

std::string TSpellDictionary::OpenStandard(std::string_view name)
{
    // The former dictionary goes before any test, so every failure below leaves HasStandard false.
    hunspell_.reset();
    const std::string base = HunspellNameOf(name);
    // The name picks a file in the dictionary directories and nowhere else.
    if (base.find('/') != std::string::npos || base.starts_with('.'))
        return Concat("\"", name, "\" is not the name of a dictionary.");
    for (const Path& directory : DictionaryDirectories()) {
        const Path aff = directory / (base + ".aff");
        const Path dic = directory / (base + ".dic");
        if (!FileExists(aff) || !FileExists(dic))
            continue;
        hunspell_ = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
        encoding_ = QByteArray::fromStdString(hunspell_->get_dict_encoding());
        return {};
    }
    return Concat("The dictionary \"", name, "\" cannot be found: there is no \"", base,
                  ".dic\" among the installed dictionaries.");
}

std::string TSpellDictionary::OpenCustom(const Path& file)
{
    customFile_ = file;
    custom_.clear();
    // Stays false until the file has been read, so that Add cannot replace a list whose words were
    // never loaded.
    customWritable_ = false;
    try {
        const std::string contents = ReadFileIfExists(file).value_or(std::string());
        for (std::string_view line : SplitLines(contents)) {
            const std::string_view word = Trim(line);
            if (!word.empty())
                custom_.insert(ToValidUtf8(word));
        }
        customWritable_ = true;
        return {};
    } catch (const TFileError& error) {
        return error.what();
    }
}

// "quillet" in the list also accepts "Quillet" and "QUILLET", but "Paris" in the list does not
// accept "paris".
bool TSpellDictionary::InCustom(const std::string& word) const
{
    // A word kept in small letters is also right with capitals.
    return custom_.contains(word) || custom_.contains(FromQ(ToQ(word).toLower()));
}

std::string TSpellDictionary::Encode(const std::string& word) const
{
    QStringEncoder encoder(encoding_.constData());
    if (!encoder.isValid())
        encoder = QStringEncoder(EncodingOf(encoding_));
    const QByteArray bytes = encoder.encode(ToQ(word));
    // The error state is known only after the conversion, so it is tested last.
    return encoder.hasError() ? std::string() : bytes.toStdString();
}

bool TSpellDictionary::Check(const std::string& word) const
{
    if (InCustom(word))
        return true;
    if (!hunspell_)
        return false;
    const std::string encoded = Encode(word);
    // A word that the character set cannot hold counts as misspelled without asking Hunspell.
    return !encoded.empty() && hunspell_->spell(encoded);
}

std::vector<std::string> TSpellDictionary::Suggest(const std::string& word) const
{
    std::vector<std::string> suggestions;
    const std::string encoded = hunspell_ ? Encode(word) : std::string();
    if (encoded.empty())
        return suggestions;
    for (const std::string& suggestion : hunspell_->suggest(encoded))
        suggestions.push_back(FromQ(Decode(encoding_, suggestion)));
    return suggestions;
}

std::string TSpellDictionary::Add(const std::string& word)
{
    if (!customWritable_)
        return Concat("The word list \"", customFile_.string(), "\" could not be read, so it is not written over.");
    // The new list is built in a copy and taken over only once the file is replaced, so a failed
    // write leaves memory as it was.
    std::set<std::string> words = custom_;
    words.insert(word);
    try {
        ReplaceFile(customFile_, Join(words, "\n") + "\n");
    } catch (const TFileError& error) {
        return error.what();
    }
    custom_ = std::move(words);
    return {};
}

} // namespace quillet
