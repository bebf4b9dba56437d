#pragma once

#include "platform/file.h"

#include <QStringConverter>

#include <memory>
#include <set>
#include <string>
#include <vector>

class Hunspell;

namespace quillet {

/// The directories searched, in order, for a standard dictionary's ".aff" and ".dic" files.
std::vector<Path> DictionaryDirectories();

/// The Hunspell name of a standard dictionary: "american" and "american.vtd" are "en_US", any other name stands for
/// itself without the ".vtd" ending.
std::string HunspellNameOf(std::string_view name);

/// A standard dictionary together with the user's own word list. Words go in and out as UTF-8.
class TSpellDictionary {
public:
    TSpellDictionary();
    ~TSpellDictionary();

    /// Opens the standard dictionary of that name; on failure gives a text fit to show and keeps none.
    std::string OpenStandard(std::string_view name);
    bool HasStandard() const { return hunspell_ != nullptr; }

    /// Reads the word list; a file that is not there is an empty list. On failure gives a text fit to show, and the
    /// list is not written over.
    std::string OpenCustom(const Path& file);

    bool Check(const std::string& word) const;
    std::vector<std::string> Suggest(const std::string& word) const;
    /// Adds the word to the list and replaces the list's file; on failure gives a text fit to show.
    std::string Add(const std::string& word);

private:
    bool InCustom(const std::string& word) const;
    /// The word in the dictionary's character set; empty when that set cannot hold it.
    std::string Encode(const std::string& word) const;

    std::unique_ptr<Hunspell> hunspell_;
    QByteArray encoding_;
    Path customFile_;
    bool customWritable_ = false;
    std::set<std::string> custom_;
};

} // namespace quillet
