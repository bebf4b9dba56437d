#include "mime/mime_object.h"

#include "mime/download_file.h"
#include "mime/mess_data.h"
#include "mime/mime_wire.h"
#include "platform/pstream.h"
#include "platform/text.h"

#include <array>
#include <mutex>
#include <sstream>

namespace quillet {
namespace {

constexpr TStreamClass kTreeClass{"TMimeObject", 1};

enum class TContentKind : int32_t { None = 0, Memory = 1, File = 2 };

struct TEncodingName {
    int16_t code;
    std::string_view name;
};
constexpr std::array kEncodingNames{
    TEncodingName{kEncoding7Bit, "7Bit"},     TEncodingName{kEncodingQuotedPrintable, "Quoted-Printable"},
    TEncodingName{kEncodingBase64, "Base64"}, TEncodingName{kEncodingBinHex, "Mac-Binhex40"},
    TEncodingName{kEncoding8Bit, "8Bit"},     TEncodingName{kEncodingBinary, "binary"},
};

std::mutex downloadMutex;
Path downloadDirectory;

std::mutex typesMutex;
std::vector<TMimeApplicationObject::TTypeEntry> knownTypes;

std::string ReadFileBlock(const Path& path, uint64_t offset, uint64_t length)
{
    try {
        const TFile file(path, TFile::Mode::Read);
        const uint64_t size = file.Size();
        if (offset > size || (length != UINT64_MAX && length > size - offset))
            throw TMimeError(Concat("The file ", path.string(), " is shorter than its part."));
        const uint64_t wanted = length == UINT64_MAX ? size - offset : length;
        std::string bytes(wanted, '\0');
        if (file.ReadAt(offset, bytes) != wanted)
            throw TMimeError(Concat("The file ", path.string(), " changed while it was read."));
        return bytes;
    } catch (const TFileError& error) {
        throw TMimeError(error.what());
    }
}

} // namespace

std::string_view GetEncodingName(int16_t code)
{
    for (const TEncodingName& entry : kEncodingNames) {
        if (entry.code == code)
            return entry.name;
    }
    return "8Bit";
}

int16_t GetEncodingCode(std::string_view name)
{
    name = Trim(name, kWhiteSpace);
    for (const TEncodingName& entry : kEncodingNames) {
        if (EqualsNoCase(entry.name, name))
            return entry.code;
    }
    if (EqualsNoCase(name, "x-uuencode") || EqualsNoCase(name, "uuencode"))
        return kEncodingBase64;
    return 0;
}

TMimeObject::TMimeObject(std::string_view type, std::string_view subtype, int16_t encoding)
    : type_(type), subtype_(subtype), encoding_(encoding)
{
}

TMimeObject::~TMimeObject() = default;

bool TMimeObject::IsType(std::string_view type, std::string_view subtype) const
{
    return EqualsNoCase(type_, type) && (subtype.empty() || EqualsNoCase(subtype_, subtype));
}

bool TMimeObject::IsMultipart() const
{
    return IsType("multipart");
}

bool TMimeObject::IsLeaf() const
{
    return !IsMultipart() || IsType("multipart", "encrypted");
}

void TMimeObject::SetEncodingName(std::string_view name)
{
    const int16_t code = GetEncodingCode(name);
    encoding_ = code != 0 ? code : static_cast<int16_t>(IsText() ? kEncodingQuotedPrintable : kEncodingBase64);
}

void TMimeObject::SetParameter(std::string_view name, std::string_view value)
{
    name = Trim(name);
    for (auto& [known, stored] : parameters_) {
        if (EqualsNoCase(known, name)) {
            stored = value;
            return;
        }
    }
    parameters_.emplace_back(std::string(name), std::string(value));
}

std::string TMimeObject::GetParameter(std::string_view name) const
{
    name = Trim(name);
    for (const auto& [known, value] : parameters_) {
        if (EqualsNoCase(known, name))
            return value;
    }
    return {};
}

void TMimeObject::SetText(std::string_view text, std::string_view encodingName)
{
    while (!text.empty() && text.back() == '\0')
        text.remove_suffix(1);
    SetData(std::string(text));
    SetEncodingName(encodingName);
}

void TMimeObject::SetData(std::string bytes)
{
    if (IsText()) {
        while (!bytes.empty() && bytes.back() == '\0')
            bytes.pop_back();
    }
    data_ = std::move(bytes);
    file_.clear();
    fileOffset_ = 0;
    fileLength_ = UINT64_MAX;
}

void TMimeObject::SetDataFromFileBlock(const Path& file, uint64_t offset, uint64_t length)
{
    data_.clear();
    file_ = file;
    fileOffset_ = offset;
    fileLength_ = length;
}

void TMimeObject::AttachFile(const Path& file, std::string_view description, std::string_view encodingName)
{
    SetDataFromFileBlock(file, 0, UINT64_MAX);
    if (!description.empty())
        fields_.SetValue("Content-Description", description);
    SetEncodingName(encodingName);
}

bool TMimeObject::HasData() const
{
    return !data_.empty() || !file_.empty();
}

uint64_t TMimeObject::GetDataSize() const
{
    if (file_.empty())
        return data_.size();
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(file_, error);
    if (error)
        return 0;
    return std::min(size - std::min(size, fileOffset_), fileLength_);
}

std::string TMimeObject::GetData() const
{
    if (file_.empty())
        return data_;
    std::string bytes = ReadFileBlock(file_, fileOffset_, fileLength_);
    if (IsText()) {
        while (!bytes.empty() && bytes.back() == '\0')
            bytes.pop_back();
    }
    return bytes;
}

std::unique_ptr<std::istream> TMimeObject::GetBodyObject() const
{
    if (!HasData())
        return nullptr;
    try {
        return std::make_unique<std::istringstream>(GetData());
    } catch (const TMimeError&) {
        return nullptr;
    }
}

std::string TMimeObject::GetSuggestedName() const
{
    // The disposition's file name is the sender's choice for saving; the type's name is the older form of it.
    std::string name = SafeBaseName(suggestedName_);
    if (name.empty())
        name = SafeBaseName(GetParameter("name"));
    return name;
}

std::string TMimeObject::GetName() const
{
    return file_.empty() ? GetSuggestedName() : file_.string();
}

bool TMimeObject::IsAttachment() const
{
    return StartsWithNoCase(TrimLeft(GetField("Content-Disposition"), kWhiteSpace), "attachment");
}

std::string TMimeObject::GetDefaultExtension() const
{
    return IsType("image") && !GetSubtype().empty() ? ToLower(GetSubtype()) : std::string("DAT");
}

bool TMimeObject::SaveToDownloadDirectory()
{
    const Path directory = GetDownloadDirectory();
    if (directory.empty() || IsMultipart())
        return false;
    std::string name = GetSuggestedName();
    if (name.empty() && IsType("message", "rfc822"))
        name = "message.eml";
    std::optional<TFile> file;
    try {
        const std::string bytes = GetData();
        file.emplace(CreateUniqueFile(name, directory, GetDefaultExtension()));
        file->WriteAt(0, bytes);
    } catch (const std::exception&) {
        if (file)
            RemoveFile(file->GetPath());
        return false;
    }
    SetDataFromFileBlock(file->GetPath(), 0, UINT64_MAX);
    return true;
}

TMimeObject& TMimeObject::Add(std::unique_ptr<TMimeObject> part)
{
    parts_.push_back(std::move(part));
    return *parts_.back();
}

void TMimeObject::WriteTree(opstream& out) const
{
    out.BeginObject(kTreeClass);
    WriteNode(out);
    out.EndObject();
}

std::unique_ptr<TMimeObject> TMimeObject::ReadTree(ipstream& in)
{
    in.BeginObject(kTreeClass);
    auto tree = ReadNode(in, 0);
    in.EndObject();
    return tree;
}

void TMimeObject::WriteNode(opstream& out) const
{
    out.WriteString(type_);
    out.WriteString(subtype_);
    out.WriteWord(encoding_);
    out.WriteBool(binary_);
    fields_.WriteBase(out);
    out.WriteLong(static_cast<int32_t>(parameters_.size()));
    for (const auto& [name, value] : parameters_) {
        out.WriteString(name);
        out.WriteString(value);
    }
    out.WriteString(suggestedName_);
    if (!file_.empty()) {
        out.WriteLong(static_cast<int32_t>(TContentKind::File));
        out.WriteString(file_.string());
        out.WriteString(std::to_string(fileOffset_));
        out.WriteString(fileLength_ == UINT64_MAX ? std::string() : std::to_string(fileLength_));
    } else {
        out.WriteLong(static_cast<int32_t>(data_.empty() ? TContentKind::None : TContentKind::Memory));
        if (!data_.empty())
            out.WriteString(data_);
    }
    out.WriteLong(static_cast<int32_t>(parts_.size()));
    for (const auto& part : parts_)
        part->WriteNode(out);
}

std::unique_ptr<TMimeObject> TMimeObject::ReadNode(ipstream& in, int depth)
{
    if (depth > kMaxDepth)
        throw TStreamError("The stored parts are nested too deeply.");
    std::string type = in.ReadString();
    std::string subtype = in.ReadString();
    auto node = std::make_unique<TMimeObject>(type, subtype, in.ReadWord());
    node->binary_ = in.ReadBool();
    node->fields_.ReadBase(in, TMessFields::kBaseVersion);
    const size_t parameterCount = in.ReadCount();
    for (size_t i = 0; i < parameterCount; ++i) {
        std::string name = in.ReadString();
        node->SetParameter(name, in.ReadString());
    }
    node->suggestedName_ = in.ReadString();
    switch (static_cast<TContentKind>(in.ReadLong())) {
    case TContentKind::None: break;
    case TContentKind::Memory: node->data_ = in.ReadString(); break;
    case TContentKind::File: {
        const std::string path = in.ReadString();
        const uint64_t offset = static_cast<uint64_t>(ParseLong(in.ReadString()));
        const std::string length = in.ReadString();
        node->SetDataFromFileBlock(path, offset,
                                   length.empty() ? UINT64_MAX : static_cast<uint64_t>(ParseLong(length)));
        break;
    }
    default: throw TStreamError("The stored part has content of an unknown kind.");
    }
    const size_t partCount = in.ReadCount();
    for (size_t i = 0; i < partCount; ++i)
        node->parts_.push_back(ReadNode(in, depth + 1));
    return node;
}

void TMimeObject::SetDownloadDirectory(const Path& directory)
{
    const std::lock_guard lock(downloadMutex);
    downloadDirectory = directory;
}

Path TMimeObject::GetDownloadDirectory()
{
    const std::lock_guard lock(downloadMutex);
    return downloadDirectory;
}

void TMimeApplicationObject::RegisterType(std::string_view subtype, std::string_view extension,
                                          std::string_view description)
{
    const std::lock_guard lock(typesMutex);
    knownTypes.push_back({std::string(subtype), std::string(extension), std::string(description)});
}

size_t TMimeApplicationObject::GetTypeCount()
{
    const std::lock_guard lock(typesMutex);
    return knownTypes.size();
}

TMimeApplicationObject::TTypeEntry TMimeApplicationObject::GetTypeEntry(size_t at)
{
    const std::lock_guard lock(typesMutex);
    return knownTypes.at(at);
}

std::string TMimeApplicationObject::FindSubtypeForFile(const Path& file)
{
    std::string extension = file.extension().string();
    if (extension.empty())
        return {};
    extension.erase(0, 1);
    const std::lock_guard lock(typesMutex);
    for (const TTypeEntry& entry : knownTypes) {
        if (!entry.extension.empty() && EqualsNoCase(entry.extension, extension))
            return entry.subtype;
    }
    return {};
}

void TMimeApplicationObject::ClearTypes()
{
    const std::lock_guard lock(typesMutex);
    knownTypes.clear();
}

TMimeObjectIterator::TMimeObjectIterator(const TMimeObject& object) : text_(mime_detail::WritePart(object)) {}

std::string_view TMimeObjectIterator::Next()
{
    std::string_view rest = std::string_view(text_).substr(at_);
    const std::string_view line = TakeLine(rest);
    at_ = text_.size() - rest.size();
    return line;
}

} // namespace quillet
