/*
 * Handles pictures in the text as objects that can be stored, copied, saved and converted. An
 * image object works on a picture of its own or on one that it looks up by name in the control; a
 * container wraps an object in a block with a short header and offers its menu. Stored bytes pass
 * through the container first, then through the image encoding, with numbers kept low byte first.
 * TQLObjectMixIn gives a host the same commands for the picture under the mouse, and caches the
 * data of one field.
 */
#include "richtext/ui/tx_object_windows.h"

#include "platform/bytes.h"
#include "platform/prompt.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "richtext/tx_externals.h"
#include "richtext/tx_format.h"
#include "richtext/ui/tx_control.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImageReader>
#include <QMenu>
#include <QWidget>

#include <algorithm>

namespace quillet {
namespace {

// Places in the image header: a long with the total length at 4, a word at 16 that is 0 for inline
// data and 1 for a file reference, and the type in bytes 20 to 23.
constexpr size_t kTypeOffset = 20;
constexpr size_t kTypeLength = 4;
constexpr size_t kTotalOffset = 4;
constexpr size_t kExternalOffset = 16;

// Writes over bytes that must already exist, low byte first: 0x1234 becomes 34 12. The string is
// not extended.
void PutWord(std::string& out, size_t offset, uint16_t value)
{
    out[offset] = static_cast<char>(value & 0xFF);
    out[offset + 1] = static_cast<char>(value >> 8);
}

void PutLong(std::string& out, size_t offset, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        out[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The caller must have checked that four bytes are there. Without the cast to unsigned char, a
// byte of 0x80 or more could be sign-extended and spoil the higher bits.
uint32_t GetLong(std::string_view bytes, size_t offset)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    return value;
}

uint16_t GetWord(std::string_view bytes, size_t offset)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                 static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

void ReportSaveFailure(const Path& file)
{
    ShowWarning(Concat("Save to ", file.string(), " failed"), "Save As");
}

} // namespace

// The header is followed by the path and the filter name, each ended by a zero byte, and then by
// the data if the picture is inline. A type shorter than four characters leaves zeros behind it,
// and a longer one is cut.
std::string EncodeImageObject(const TTXPicture& picture)
{
    std::string out(kTXImageInfoSize, '\0');
    PutWord(out, kExternalOffset, picture.IsInline() ? 0 : 1);
    const std::string type = picture.type.substr(0, kTypeLength);
    std::copy(type.begin(), type.end(), out.begin() + kTypeOffset);
    out += picture.path;
    out += '\0';
    out += FilterNameForType(picture.type);
    out += '\0';
    if (picture.IsInline())
        out += picture.data;
    // Comes last, since the total covers the header and everything appended to it.
    PutLong(out, kTotalOffset, static_cast<uint32_t>(out.size()));
    return out;
}

bool DecodeImageObject(std::string_view data, TTXPicture& picture)
{
    if (data.size() < kTXImageInfoSize)
        return false;
    const TTXObjectImageInfo info(data);
    const uint32_t total = GetLong(data, kTotalOffset);
    // Refuses a block that was cut short, and keeps the subtraction below from wrapping round.
    // With a data offset of 60 and a total of 100, the data is 40 bytes long; bytes after the
    // total are ignored.
    if (total > data.size() || info.DataOffset() > total)
        return false;
    // Reached after the checks have passed, so a refused block leaves the caller's picture as it
    // was.
    picture = {};
    picture.type = ToLower(info.Type());
    if (info.IsInline() || GetWord(data, kExternalOffset) == 0)
        picture.data = std::string(data.substr(info.DataOffset(), total - info.DataOffset()));
    else
        picture.path = info.FileName();
    return true;
}

TQuilMessObjectImageWindow::TQuilMessObjectImageWindow(TTX* control, QString name)
    : control_(control), name_(std::move(name))
{
}

// A picture set through SetData goes before the control's. The other kind is looked up again at
// each call and belongs to the control, so callers use the pointer at once and do not store it.
// Null means that there is no picture.
const TTXPicture* TQuilMessObjectImageWindow::Picture() const
{
    if (hasOwn_)
        return &own_;
    return control_ ? control_->FindPicture(name_) : nullptr;
}

TTXPicture* TQuilMessObjectImageWindow::Picture()
{
    // as_const selects the const overload; without it this method would call itself without end.
    return const_cast<TTXPicture*>(std::as_const(*this).Picture());
}

QSize TQuilMessObjectImageWindow::GetNaturalSize() const
{
    const TTXPicture* picture = Picture();
    if (!picture)
        return {};
    const QImage image = DecodePicture(*picture);
    // A picture that cannot be decoded still has the size recorded with it.
    return image.isNull() ? QSize(picture->width, picture->height) : image.size();
}

QSize TQuilMessObjectImageWindow::GetSize() const
{
    // Multiplying first keeps the fraction: 200 by 100 at 50 percent goes through 10000 by 5000 to
    // 100 by 50, whereas 50 / 100 in integers would be 0.
    return GetNaturalSize() * zoom_ / 100;
}

std::string TQuilMessObjectImageWindow::GetData() const
{
    const TTXPicture* picture = Picture();
    return picture ? EncodeImageObject(*picture) : std::string();
}

bool TQuilMessObjectImageWindow::SetData(std::string_view data)
{
    TTXPicture picture;
    if (!DecodeImageObject(data, picture))
        return false;
    // From here on the object uses its own picture even if it has a control, whose picture is not
    // changed. A failed decode leaves the old state in place.
    own_ = std::move(picture);
    hasOwn_ = true;
    return true;
}

bool TQuilMessObjectImageWindow::SetZoom(int percent)
{
    if (percent <= 0)
        return false;
    zoom_ = percent;
    return true;
}

bool TQuilMessObjectImageWindow::IsInline() const
{
    const TTXPicture* picture = Picture();
    return picture && picture->IsInline();
}

bool TQuilMessObjectImageWindow::ConvertToInline()
{
    // The control's picture is converted by the control itself, by name; only an own picture is
    // changed directly below.
    if (!hasOwn_ && control_)
        return control_->ConvertPictureToInline(name_);
    TTXPicture* picture = Picture();
    return picture && MakePictureInline(*picture);
}

void TQuilMessObjectImageWindow::Copy() const
{
    if (const TTXPicture* picture = Picture()) {
        const QImage image = DecodePicture(*picture);
        if (!image.isNull())
            QGuiApplication::clipboard()->setImage(image);
    }
}

std::string TQuilMessObjectImageWindow::GetDefaultFileSpec() const
{
    const TTXPicture* picture = Picture();
    // Gives a pattern for inline data, such as "*.png" for the type png, and the original path for
    // a reference. Without any data to name a type, the pattern is "*.wmf".
    if (!picture || (picture->IsInline() && picture->data.empty()))
        return "*.wmf";
    return picture->IsInline() ? Concat("*.", picture->type) : picture->path;
}

bool TQuilMessObjectImageWindow::SaveToFile(const Path& file) const
{
    const TTXPicture* picture = Picture();
    return picture && SavePictureTo(*picture, file);
}

std::string PictureFileProblem(const Path& file)
{
    QImageReader reader(ToQ(file.string()));
    // The whole picture is decoded, not just its header, and an empty result means that it can be
    // read.
    if (!reader.read().isNull())
        return {};
    switch (reader.error()) {
    case QImageReader::FileNotFoundError:
    case QImageReader::DeviceError: return "The given file does not exist or cannot be opened.";
    case QImageReader::UnsupportedFormatError: return "The given file is of an unknown type.";
    default: return "Unknown error";
    }
}

std::unique_ptr<TQuilMessObjectWindow> CreateObjectWindow(int16_t type)
{
    if (type == kImageObjectType)
        return std::make_unique<TQuilMessObjectImageWindow>();
    return nullptr;
}

// Reads the type from the word at 2 and the data size from the long at 8. The size is limited to
// the bytes present: if it says 500 and 88 follow, the object gets 88 and decides for itself. An
// unknown type attaches a null object and still succeeds, while data that the object refuses
// leaves the container unchanged.
bool TQuilMessObjectContainerWindow::SetData(std::string_view block)
{
    if (block.size() < kObjectBlockHeaderSize)
        return false;
    const auto type = static_cast<int16_t>(GetWord(block, 2));
    const uint32_t size = GetLong(block, 8);
    std::unique_ptr<TQuilMessObjectWindow> object = CreateObjectWindow(type);
    const std::string_view data = block.substr(kObjectBlockHeaderSize, std::min<size_t>(size, block.size() - 12));
    if (object && size != 0 && !object->SetData(data))
        return false;
    AttachObject(std::move(object));
    return true;
}

std::string TQuilMessObjectContainerWindow::GetData() const
{
    std::string block(kObjectBlockHeaderSize, '\0');
    PutWord(block, 0, 1);
    const std::string data = object_ ? object_->GetData() : std::string();
    // Type 0 and size 0 mark an empty container, whose block is the header alone.
    PutWord(block, 2, object_ ? static_cast<uint16_t>(object_->GetObjectType()) : 0);
    PutLong(block, 8, static_cast<uint32_t>(data.size()));
    return block + data;
}

void TQuilMessObjectContainerWindow::ShowObjectMenu(QWidget& owner, const QPoint& globalPoint)
{
    if (!object_)
        return;
    const std::string name = object_->GetTypeName();
    QMenu menu(&owner);
    QAction* copy = menu.addAction(ToQ(Concat("Copy ", name)));
    QAction* save = menu.addAction(ToQ(Concat("Save ", name, " as")));
    QAction* convert = nullptr;
    if (object_->CanConvert())
        convert = menu.addAction(ToQ(
            Concat("Convert ", name, object_->IsInline() ? " to external file reference" : " to storage in message")));
    QAction* chosen = menu.exec(globalPoint);
    // convert is null when the object cannot be converted, so without this test a dismissed menu
    // would match it below.
    if (!chosen)
        return;
    if (chosen == copy)
        CmCopyObject();
    else if (chosen == save)
        CmSaveObjectAs(&owner);
    else if (chosen == convert)
        CmConvertObject();
}

void TQuilMessObjectContainerWindow::CmCopyObject()
{
    if (object_)
        object_->Copy();
}

void TQuilMessObjectContainerWindow::CmSaveObjectAs(QWidget* owner)
{
    if (object_)
        SaveObjectAs(owner, *object_, object_->GetDefaultFileSpec());
}

void TQuilMessObjectContainerWindow::CmConvertObject()
{
    // Only a picture that refers to a file goes into the message; one stored there stays.
    if (!object_ || object_->IsInline())
        return;
    if (!object_->ConvertToInline())
        ShowWarning("Conversion failed", "Convert to inline data");
}

// False covers both cancelling and a failed save, but just the failure is reported to the user.
bool SaveObjectAs(QWidget* owner, const TQuilMessObjectWindow& object, const std::string& initialName)
{
    QFileDialog dialog(owner, "Save As", {}, "All Files (*)");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.selectFile(ToQ(initialName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const Path file = FromQ(dialog.selectedFiles().front());
    if (object.SaveToFile(file))
        return true;
    ReportSaveFailure(file);
    return false;
}

void ShowPictureMenu(TTX& control, const QString& picture, const QPoint& globalPoint)
{
    // A local container is enough, because the menu and the command chosen from it finish before
    // this function returns.
    TQuilMessObjectContainerWindow container;
    container.AttachObject(std::make_unique<TQuilMessObjectImageWindow>(&control, picture));
    container.ShowObjectMenu(control, globalPoint);
}

bool TQLObjectMixIn::ObjectMenuAt(QWidget& host, const QPoint& globalPoint)
{
    TTX* control = GetTextControl();
    if (!control)
        return false;
    // Kept after the menu closes, so that the Cm methods can be called later for the same picture;
    // a click beside any picture empties it.
    picture_ = control->PictureAt(control->viewport()->mapFromGlobal(globalPoint));
    if (picture_.isEmpty())
        return false;
    QMenu menu(&host);
    QAction* copy = menu.addAction("Copy Image");
    QAction* save = menu.addAction("Save Image as");
    QAction* chosen = menu.exec(globalPoint);
    if (chosen == copy)
        CmCopyObject();
    else if (chosen == save)
        CmSaveObjectAs(&host);
    // True means that a picture was there and the menu was shown, even if it was dismissed.
    return true;
}

void TQLObjectMixIn::CmCopyObject()
{
    if (TTX* control = GetTextControl(); control && !picture_.isEmpty())
        control->CopyPicture(picture_);
}

void TQLObjectMixIn::CmSaveObjectAs(QWidget* owner)
{
    TTX* control = GetTextControl();
    if (!control || picture_.isEmpty())
        return;
    const TQuilMessObjectImageWindow object(control, picture_);
    SaveObjectAs(owner, object, object.GetDefaultFileSpec());
}

// The cache is filled after the control has accepted the data. A refusal empties it, whichever
// field it held.
bool TQLObjectMixIn::SetFieldData(int field, uint16_t kind, std::string_view text)
{
    TTX* control = GetTextControl();
    if (control && control->SetFieldData(field, kind, text)) {
        cachedField_ = field;
        cachedKind_ = kind;
        cachedText_ = text;
        return true;
    }
    ClearFieldCache();
    return false;
}

std::string TQLObjectMixIn::GetFieldData(int field, uint16_t& kind)
{
    kind = 0;
    TTX* control = GetTextControl();
    if (!control)
        return {};
    // A hit does not ask the control, so whoever changes a field by another way must call
    // ClearFieldCache. One field is held at a time: reading 7, 9 and 7 again asks the control
    // three times.
    if (field == cachedField_) {
        kind = cachedKind_;
        return cachedText_;
    }
    std::string text = control->GetFieldData(field, kind);
    // Kind 0 stands for no data; it is not cached, and the entry already there stays.
    if (kind == 0)
        return {};
    cachedField_ = field;
    cachedKind_ = kind;
    cachedText_ = text;
    return text;
}

void TQLObjectMixIn::ClearFieldCache()
{
    // -1 marks the cache as empty, together with the kind 0 that GetFieldData returns for no data.
    cachedField_ = -1;
    cachedKind_ = 0;
    cachedText_.clear();
}

int64_t TQLObjectMixIn::FindAnchor(std::string_view name) const
{
    TTX* control = GetTextControl();
    return control ? control->FindAnchor(name) : -1;
}

bool TQLObjectMixIn::GoToAnchor(std::string_view name)
{
    TTX* control = GetTextControl();
    return control && control->GoToAnchor(name);
}

} // namespace quillet
