/*
 * Brings pictures into the document and carries content over the clipboard. The text holds only an
 * image character with a name; the picture's record in `pictures_` and the decoded image among the
 * document's resources are found by that name. Pictures from files and from memory meet in
 * `InsertStoredPicture`, which ties the three together. Pasting tries the richest format first and
 * falls back to plainer ones.
 */
#include "platform/qt_text.h"
#include "richtext/tx_externals.h"
#include "richtext/ui/tx_control.h"
#include "richtext/ui/tx_control_text.h"
#include "richtext/ui/tx_object_windows.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>

namespace quillet {

using tx_control_text::FormatAtPoint;
namespace {

constexpr char kNativeMimeType[] = "application/x-tx";

} // namespace

// Pictures and objects.

std::vector<std::string> TTX::PictureTypes()
{
    std::vector<std::string> types;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        types.emplace_back(format.toStdString());
    return types;
}

bool TTX::InsertPictureFile(const Path& file, bool storeInDocument)
{
    TTXPicture picture;
    picture.type = ExtensionOf(file.string());
    // An absolute path still finds the file after the working directory changes.
    picture.path = std::filesystem::absolute(file).string();
    // Decoding comes before anything is stored, so a file that gives no image leaves the document
    // untouched.
    const QImage image = DecodePicture(picture);
    if (image.isNull())
        return false;
    if (storeInDocument) {
        // The bytes are fetched while the record still has its path; clearing the path afterwards
        // leaves the data as the picture's only source.
        picture.data = PictureBytes(picture);
        picture.path.clear();
    }
    return InsertStoredPicture(std::move(picture), image);
}

bool TTX::InsertStoredPicture(TTXPicture picture, const QImage& image)
{
    picture.width = image.width();
    picture.height = image.height();
    // The record is moved into the store, so its size must be set before. The name that comes back
    // has to be the same in the resource and in the image format.
    const QString name = pictures_.Add(std::move(picture));
    document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(image.width());
    format.setHeight(image.height());
    textCursor().insertImage(format);
    return true;
}

bool TTX::InsertPicture(const QImage& image)
{
    // Null and oversized images are refused before the costly encoding.
    if (image.isNull() || image.width() > kMaxPictureSide || image.height() > kMaxPictureSide)
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // PNG is lossless, so the stored bytes give back the same pixels.
    if (!image.save(&buffer, "PNG"))
        return false;
    TTXPicture picture;
    picture.type = "png";
    picture.data = bytes.toStdString();
    return InsertStoredPicture(std::move(picture), image);
}

QString TTX::PictureAt(const QPoint& point) const
{
    const QTextCharFormat format = FormatAtPoint(*this, point);
    return format.isImageFormat() ? format.toImageFormat().name() : QString();
}

void TTX::CopyPicture(const QString& name) const
{
    if (pictures_.Find(name))
        QGuiApplication::clipboard()->setImage(pictures_.Image(name));
}

bool TTX::SavePicture(const QString& name, const Path& file) const
{
    const TTXPicture* picture = pictures_.Find(name);
    return picture && SavePictureTo(*picture, file);
}

bool TTX::ConvertPictureToInline(const QString& name)
{
    TTXPicture* picture = pictures_.Find(name);
    if (!picture || !MakePictureInline(*picture))
        return false;
    // The text itself does not change here, so the document would not notice the edit by itself.
    document()->setModified(true);
    return true;
}

std::string TTX::DefaultPictureFileSpec(const QString& name) const
{
    return TQuilMessObjectImageWindow(const_cast<TTX*>(this), name).GetDefaultFileSpec();
}

int32_t TTX::FindObjectAt(const QPoint& point) const
{
    const QTextCharFormat format = FormatAtPoint(*this, point);
    // Ordinary characters, and points beside the text, have another object type and give 0.
    return format.objectType() == kEmbeddedWindowObject ? format.property(kObjectIdProperty).toInt() : 0;
}

void TTX::PasteFromClipboard()
{
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
        insertFromMimeData(data);
}

bool TTX::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasFormat(kNativeMimeType) || source->hasFormat(QString::fromLatin1(kRtfMimeType)) ||
           source->hasText() || source->hasImage();
}

void TTX::insertFromMimeData(const QMimeData* source)
{
    // `PasteFromClipboard` calls this directly, so the read-only state is checked here too.
    if (isReadOnly())
        return;
    // Data that is refused does not end the paste; the next format is tried.
    if (source->hasFormat(kNativeMimeType) && InsertTX(source->data(kNativeMimeType).toStdString()))
        return;
    const QString rtf = QString::fromLatin1(kRtfMimeType);
    if (source->hasFormat(rtf) && InsertRTF(source->data(rtf).toStdString()))
        return;
    // An image is taken only when it comes without text; otherwise the text is pasted.
    if (source->hasImage() && !source->hasText() && InsertPicture(qvariant_cast<QImage>(source->imageData())))
        return;
    if (source->hasText())
        textCursor().insertText(source->text());
}

QMimeData* TTX::createMimeDataFromSelection() const
{
    auto* data = new QMimeData;
    const std::string document = GetSelTXDocument();
    if (!document.empty()) {
        data->setData(kNativeMimeType, QByteArray::fromStdString(document));
        // The RTF is made from the same native bytes, so both formats describe the same content.
        // It is left out when the conversion gives nothing, while plain text is offered in every
        // case.
        const std::string rtf = RtfOf(document);
        if (!rtf.empty())
            data->setData(QString::fromLatin1(kRtfMimeType), QByteArray::fromStdString(rtf));
    }
    data->setText(ToQ(GetSelString()));
    return data;
}

QVariant TTX::loadResource(int type, const QUrl& name)
{
    // Only the document's own pictures are shown: nothing that a document names is fetched.
    if (type != QTextDocument::ImageResource)
        return {};
    // The URL's text is the picture name under which `InsertStoredPicture` registered the image.
    return pictures_.Image(name.toString());
}

} // namespace quillet
