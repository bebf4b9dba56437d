#pragma once

#include "platform/file.h"

#include <QImage>
#include <QString>
#include <QTextFormat>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class QTextCursor;
class QTextDocument;

// The native document in and out of the text document that the control edits. Links and anchors are fields: the
// characters carry a field id, and the control keeps what the field points to in the anchor properties.

namespace quillet {

/// Properties of the characters and objects of the edited document.
enum TTXProperty : int {
    kFieldIdProperty = QTextFormat::UserProperty + 1,
    kObjectIdProperty = QTextFormat::UserProperty + 2,
    /// The colour that a link's characters are stored with, while they show in the palette's link colour; -1
    /// once another colour was chosen.
    kStoredColourProperty = QTextFormat::UserProperty + 3,
};

/// The kind of text object that an embedded window is.
inline constexpr int kEmbeddedWindowObject = QTextFormat::UserObject + 1;

/// The largest side, in pixels, of a picture that is shown: a larger one shows as a placeholder.
inline constexpr int kMaxPictureSide = 16384;
/// The most bytes read from a picture file.
inline constexpr int64_t kMaxPictureFileSize = 64 << 20;

/// Indents and margins in the text document's pixels, which are fractions, so that twips come back exactly.
double PixelsOfTwips(int twips);
int TwipsOfPixels(double pixels);

/// A picture as the document stores it: its bytes, or the file that holds them.
struct TTXPicture {
    /// The file extension, such as "png".
    std::string type;
    /// The picture's bytes, when the document holds them.
    std::string data;
    /// The file that holds the picture, when the document refers to one.
    std::string path;
    int width = 0; // pixels; 0 when unknown
    int height = 0;

    bool IsInline() const { return path.empty(); }
};

/// The bytes of a picture: its own, or those of its file when that is a readable local file of sensible size.
std::string PictureBytes(const TTXPicture& picture);
/// Writes the picture's bytes to a file, replacing it whole; false when there are none or the write fails.
bool SavePictureTo(const TTXPicture& picture, const Path& file);
/// Takes the bytes of the file that the picture refers to into the picture; false when they cannot be read.
bool MakePictureInline(TTXPicture& picture);
/// The picture decoded; a picture that cannot be read, or whose size is absurd, gives a null image.
QImage DecodePicture(const TTXPicture& picture);
/// What shows in place of a picture that cannot be shown, at the stored size when that is sensible.
QImage PicturePlaceholder(int width, int height);

/// The pictures of one control, by the names that its document gives them.
class TTXPictureStore {
public:
    /// Stores the picture and gives the name under which the document finds it.
    QString Add(TTXPicture picture);
    const TTXPicture* Find(const QString& name) const;
    TTXPicture* Find(const QString& name);
    /// The picture as it shows: decoded, or its placeholder.
    QImage Image(const QString& name) const;
    void Clear() { pictures_.clear(); }

    static bool IsPictureName(const QString& name);

private:
    std::map<QString, TTXPicture> pictures_;
    int next_ = 1;
};

/// Field ids and what they point to, as the control numbers them.
class TTXFieldTable {
public:
    struct TField {
        uint16_t kind = 0; // kTXHyperlink or kTXAnchor
        std::string text;  // the link's target or the anchor's name
    };

    int Add(uint16_t kind, std::string_view text);
    void Set(int id, uint16_t kind, std::string_view text) { fields_[id] = {kind, std::string(text)}; }
    const TField* Find(int id) const;
    void Remove(int id) { fields_.erase(id); }
    void Clear() { fields_.clear(); }
    const std::map<int, TField>& All() const { return fields_; }

private:
    std::map<int, TField> fields_;
    int next_ = 1;
};

/// Inserts a native document at the cursor, with its formats, fields and pictures. Gives false, inserting nothing,
/// for a document that the check refuses before its first block.
bool InsertTXDocument(QTextCursor& cursor, std::string_view document, TTXPictureStore& pictures, TTXFieldTable& fields);

/// The native document of the characters from `from` to `to` (the whole document when `to` is negative). Empty
/// when they hold no text.
std::string WriteTXDocument(const QTextDocument& document, int from, int to, const TTXPictureStore& pictures,
                            const TTXFieldTable& fields);

} // namespace quillet
