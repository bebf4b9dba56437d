#pragma once

#include "platform/file.h"
#include "richtext/ui/tx_qt_document.h"

#include <QPointer>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class QPoint;
class QWidget;

// The objects that a document holds besides its text, and what the windows that host a control do with them:
// pictures with their copy, save and convert menu, and the data of links and anchors.

namespace quillet {

class TTX;

/// The type code of a picture object.
inline constexpr int16_t kImageObjectType = 1;
/// The header of an object's data block: word 1, word type, 32 bits 0, 32 bits of data size.
inline constexpr size_t kObjectBlockHeaderSize = 12;

/// An object in a document, with what every kind answers.
class TQuilMessObjectWindow {
public:
    virtual ~TQuilMessObjectWindow() = default;

    virtual int16_t GetObjectType() const = 0;
    virtual QSize GetSize() const { return {}; }
    /// The object's data, as the document stores it.
    virtual std::string GetData() const { return {}; }
    size_t GetDataSize() const { return GetData().size(); }
    /// Loads the object from its data; false when the data cannot be read.
    virtual bool SetData(std::string_view /*data*/) { return false; }
    virtual int GetZoom() const { return 100; }
    virtual bool SetZoom(int /*percent*/) { return false; }
    virtual int Command(int /*a*/, int /*b*/) { return 0; }
    virtual std::string GetTypeName() const { return "Unknown object"; }
    virtual bool CanConvert() const { return false; }
    virtual bool IsInline() const { return false; }
    virtual bool ConvertToInline() { return false; }
    virtual void Copy() const {}
    virtual std::string GetDefaultFileSpec() const { return {}; }
    virtual bool SaveToFile(const Path& /*file*/) const { return false; }
};

/// The data of a picture object: a 24-byte header, the file name and the filter name, each ended by a zero, then
/// the picture's bytes when the object holds them.
std::string EncodeImageObject(const TTXPicture& picture);
/// False for data that is too short or whose header does not match its length.
bool DecodeImageObject(std::string_view data, TTXPicture& picture);

/// A picture of a control.
class TQuilMessObjectImageWindow : public TQuilMessObjectWindow {
public:
    /// A picture that the control holds under that name; or, without a control, a picture of its own.
    TQuilMessObjectImageWindow(TTX* control = nullptr, QString name = {});

    int16_t GetObjectType() const override { return kImageObjectType; }
    QSize GetSize() const override;
    QSize GetNaturalSize() const;
    std::string GetData() const override;
    bool SetData(std::string_view data) override;
    int GetZoom() const override { return zoom_; }
    bool SetZoom(int percent) override;
    std::string GetTypeName() const override { return "Image"; }
    bool CanConvert() const override { return true; }
    bool IsInline() const override;
    bool ConvertToInline() override;
    void Copy() const override;
    std::string GetDefaultFileSpec() const override;
    bool SaveToFile(const Path& file) const override;

private:
    const TTXPicture* Picture() const;
    TTXPicture* Picture();

    QPointer<TTX> control_;
    QString name_;
    TTXPicture own_;
    bool hasOwn_ = false;
    int zoom_ = 100;
};

/// Why a picture file cannot be shown, in the words of the picture box; empty when it can.
std::string PictureFileProblem(const Path& file);

/// Makes the object for a type code; null for a type that is not known.
std::unique_ptr<TQuilMessObjectWindow> CreateObjectWindow(int16_t type);

/// Holds one object and moves its data in the block form that documents store.
class TQuilMessObjectContainerWindow {
public:
    /// Makes the object from the block's type and loads its data; false for a block that is too short.
    bool SetData(std::string_view block);
    /// The header and the object's data; type 0 and size 0 without an object.
    std::string GetData() const;
    size_t GetDataSize() const { return GetData().size(); }
    int GetZoom() const { return object_ ? object_->GetZoom() : 100; }
    bool SetZoom(int percent) { return object_ && object_->SetZoom(percent); }
    int ObjectCommand(int a, int b) { return object_ ? object_->Command(a, b) : 0; }
    void AttachObject(std::unique_ptr<TQuilMessObjectWindow> object) { object_ = std::move(object); }
    TQuilMessObjectWindow* Object() const { return object_.get(); }

    /// The menu of the object at a point of the screen: copy, save as and convert.
    void ShowObjectMenu(QWidget& owner, const QPoint& globalPoint);
    void CmCopyObject();
    void CmSaveObjectAs(QWidget* owner);
    void CmConvertObject();

private:
    std::unique_ptr<TQuilMessObjectWindow> object_;
};

/// Shows the menu of a picture of the control.
void ShowPictureMenu(TTX& control, const QString& picture, const QPoint& globalPoint);
/// Asks for a file with the save dialog and saves the object there; a failure is reported.
bool SaveObjectAs(QWidget* owner, const TQuilMessObjectWindow& object, const std::string& initialName);

/// What a window that holds a rich text control does for it: the picture under a right click, and the data of
/// the control's links and anchors, the last one asked for kept at hand.
class TQLObjectMixIn {
public:
    virtual ~TQLObjectMixIn() = default;

    /// The host's rich text control; none by default.
    virtual TTX* GetTextControl() const { return nullptr; }

    /// Finds the picture under a point of the screen and shows its menu; false when there is none.
    bool ObjectMenuAt(QWidget& host, const QPoint& globalPoint);
    void CmCopyObject();
    void CmSaveObjectAs(QWidget* owner);
    void CmConvertObject() {}

    bool SetFieldData(int field, uint16_t kind, std::string_view text);
    std::string GetFieldData(int field, uint16_t& kind);
    void ClearFieldCache();
    int64_t FindAnchor(std::string_view name) const;
    bool GoToAnchor(std::string_view name);

private:
    int cachedField_ = -1;
    uint16_t cachedKind_ = 0;
    std::string cachedText_;
    QString picture_;
};

} // namespace quillet
