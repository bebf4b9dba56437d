#pragma once

#include "mime/mess_fields.h"
#include "platform/file.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

class ipstream;
class opstream;

/// Transfer-encoding codes, as messages, attachments and parts store them.
enum TEncodingCode : int16_t {
    kEncodingNoMime = 1,
    kEncoding7Bit = 2,
    kEncodingQuotedPrintable = 4,
    kEncodingBase64 = 8,
    kEncodingBinHex = 16,
    kEncoding8Bit = 32,
    kEncodingBinary = 64,
};

/// "7Bit", "Quoted-Printable", "Base64", "Mac-Binhex40", "8Bit" or "binary"; any other code is "8Bit".
std::string_view GetEncodingName(int16_t code);
/// The code of a name, matched without regard to case ("None" and unknown names give 0).
int16_t GetEncodingCode(std::string_view name);

/// One MIME part: a type, its parameters, fields of its own, and either decoded content or parts of its own.
/// Text parts hold UTF-8; other content lies in memory or in a file.
class TMimeObject {
public:
    /// Received parts nested deeper are kept whole as text; a stored tree nested deeper is refused.
    static constexpr int kMaxDepth = 64;

    TMimeObject(std::string_view type, std::string_view subtype, int16_t encoding);
    TMimeObject(const TMimeObject&) = delete;
    TMimeObject& operator=(const TMimeObject&) = delete;
    virtual ~TMimeObject();

    const std::string& GetType() const { return type_; }
    const std::string& GetSubtype() const { return subtype_; }
    void SetType(std::string_view type) { type_ = type; }
    void SetSubtype(std::string_view subtype) { subtype_ = subtype; }
    bool IsType(std::string_view type, std::string_view subtype = {}) const;
    bool IsMultipart() const;
    bool IsText() const { return IsType("text"); }
    /// A multipart is walked into; an encrypted pair is one leaf, and so is every other part.
    bool IsLeaf() const;

    int16_t GetEncoding() const { return encoding_; }
    void SetEncoding(int16_t code) { encoding_ = code; }
    void SetEncodingName(std::string_view name);

    /// Fields of the part other than its Content-Type and Content-Transfer-Encoding.
    TMessFields& GetFields() { return fields_; }
    const TMessFields& GetFields() const { return fields_; }
    void SetField(std::string_view name, std::string_view value) { fields_.SetValue(name, value); }
    std::string GetField(std::string_view name) const { return fields_.GetValue(name); }
    /// Parameters of the Content-Type, in order; names without regard to case.
    void SetParameter(std::string_view name, std::string_view value);
    std::string GetParameter(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& GetParameters() const { return parameters_; }

    /// Content in memory. A text's trailing zero bytes are not content and are dropped.
    void SetText(std::string_view text, std::string_view encodingName);
    void SetData(std::string bytes);
    void CopyData(const void* bytes, size_t length) { SetData(std::string(static_cast<const char*>(bytes), length)); }
    /// Content read from a file when it is needed: `length` bytes from `offset`.
    void SetDataFromFileBlock(const Path& file, uint64_t offset, uint64_t length);
    /// The whole file is the content; its name becomes the part's file name and the description its
    /// Content-Description.
    void AttachFile(const Path& file, std::string_view description, std::string_view encodingName);
    /// Content that is not text, whatever its type claims.
    void MarkBinary(bool binary) { binary_ = binary; }
    bool IsBinary() const { return binary_; }

    bool HasData() const;
    /// The bytes of the content, without reading a file; 0 for a file that is not there.
    uint64_t GetDataSize() const;
    /// The decoded bytes; throws `TMimeError` when the file cannot be read.
    std::string GetData() const;
    /// The text of a text part (UTF-8), or the bytes of another.
    std::string GetText() const { return GetData(); }
    /// An input stream over the decoded bytes, or null when there are none.
    std::unique_ptr<std::istream> GetBodyObject() const;
    /// The file that holds the content: the file attached, or the one it was saved to in the download directory.
    const Path& GetFilePath() const { return file_; }
    uint64_t GetFileOffset() const { return fileOffset_; }
    /// UINT64_MAX for the rest of the file.
    uint64_t GetFileLength() const { return fileLength_; }
    /// The part's name: its file path when it has one, else the name its sender gave, cut to a harmless base name.
    std::string GetName() const;
    /// The name that the sender gave (filename or name parameter), cut to a harmless base name; may be empty.
    std::string GetSuggestedName() const;
    void SetSuggestedName(std::string_view name) { suggestedName_ = name; }
    /// The extension of a saved file whose sender gave it no name: a picture's subtype, so that it goes on again as
    /// the picture it is, else "DAT".
    std::string GetDefaultExtension() const;
    std::string GetDescription() const { return fields_.GetValue("Content-Description"); }
    /// The part asks to be shown as an attachment rather than inline.
    bool IsAttachment() const;

    /// Writes the content into a new file of the download directory under a name that no file has, and makes that
    /// file the content. False, and nothing changed, without a download directory or when the write fails.
    bool SaveToDownloadDirectory();

    size_t GetCount() const { return parts_.size(); }
    TMimeObject& GetPart(size_t at) { return *parts_.at(at); }
    const TMimeObject& GetPart(size_t at) const { return *parts_.at(at); }
    TMimeObject& Add(std::unique_ptr<TMimeObject> part);

    /// The whole tree in the persistent form, and back.
    void WriteTree(opstream& out) const;
    static std::unique_ptr<TMimeObject> ReadTree(ipstream& in);

    /// Where received content is saved; empty keeps it in memory.
    static void SetDownloadDirectory(const Path& directory);
    static Path GetDownloadDirectory();

private:
    void WriteNode(opstream& out) const;
    static std::unique_ptr<TMimeObject> ReadNode(ipstream& in, int depth);

    std::string type_;
    std::string subtype_;
    int16_t encoding_;
    bool binary_ = false;
    TMessFields fields_;
    std::vector<std::pair<std::string, std::string>> parameters_;
    std::string suggestedName_;
    std::string data_;
    Path file_;
    uint64_t fileOffset_ = 0;
    /// Of the file's block; npos for the whole file.
    uint64_t fileLength_ = UINT64_MAX;
    std::vector<std::unique_ptr<TMimeObject>> parts_;
};

class TMimeMultipartObject : public TMimeObject {
public:
    explicit TMimeMultipartObject(std::string_view subtype = "mixed") : TMimeObject("multipart", subtype, kEncoding7Bit)
    {
    }
};

/// A text part, text/plain unless its subtype is replaced.
class TMimeTextObject : public TMimeObject {
public:
    explicit TMimeTextObject(std::string_view subtype = "plain")
        : TMimeObject("text", subtype, kEncodingQuotedPrintable)
    {
    }
};

class TMimeApplicationObject : public TMimeObject {
public:
    explicit TMimeApplicationObject(std::string_view subtype = "octet-stream", int16_t encoding = kEncodingBase64)
        : TMimeObject("application", subtype, encoding)
    {
    }

    /// One known application type: "application/" + subtype, the file extension it goes with, a description.
    struct TTypeEntry {
        std::string subtype;
        std::string extension;
        std::string description;
    };
    static void RegisterType(std::string_view subtype, std::string_view extension, std::string_view description);
    static size_t GetTypeCount();
    static TTypeEntry GetTypeEntry(size_t at);
    /// The subtype registered for a file's extension, matched without regard to case; empty when none is.
    static std::string FindSubtypeForFile(const Path& file);
    static void ClearTypes();
};

/// The lines of a part as the wire carries it: its header fields, an empty line, its encoded content.
class TMimeObjectIterator {
public:
    explicit TMimeObjectIterator(const TMimeObject& object);

    bool HasMore() const { return at_ < text_.size(); }
    /// The next line without its line end.
    std::string_view Next();

private:
    std::string text_;
    size_t at_ = 0;
};

} // namespace quillet
