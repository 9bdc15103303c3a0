/*
 * Renders a TLangtextDisplay, built by BuildLangtextDisplay from the source's paragraphs and a
 * budget, into the read-only document of a QTextEdit, and turns clicks and keys on its anchors
 * into actions. Build replaces the whole document and records where each display block starts
 * (FBlockStart) and where each drawn picture sits (FPictureAt). BlockAt, FitPictures,
 * keyPressEvent and ShowMore rely on those tables matching the current document. Pictures go in
 * only as named image formats; Qt asks loadResource for their pixels when laying out or painting,
 * and since each name carries the build counter, a request from an earlier build is refused.
 */
#include "gui/LangtextView.h"

#include "gui/QtText.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDialog>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// loadResource answers only image names with this scheme; every other name goes to QTextEdit's own
// lookup.
const QString kPictureScheme = QStringLiteral("brisolt-bild");
const QColor kLink(0x2A, 0x6E, 0xBB);
const QColor kFrame(0xB0, 0xB0, 0xB0);
const QColor kPlaceholderText(0x6B, 0x6B, 0x6B);
const QColor kEntryBackground(0xFF, 0xF2, 0xCC); // as the input cells of the price template
const QColor kOpenEntryText(0xA0, 0x40, 0x00);

QTextCharFormat RunFormat(TRunStyle Style)
{
    // Weight, italic and underline are all set, including when off, so each run's format is
    // complete on its own.
    QTextCharFormat f;
    f.setFontWeight(Style.Has(rsBold) ? QFont::Bold : QFont::Normal);
    f.setFontItalic(Style.Has(rsItalic));
    f.setFontUnderline(Style.Has(rsUnderline));
    return f;
}

void InsertRuns(QTextCursor& Cursor, const std::vector<TRun>& Runs)
{
    for (const TRun& run : Runs)
        Cursor.insertText(QStr(run.Text), RunFormat(run.Style));
}

// The runs of paragraph Para; a bidder's entry becomes a field that links to "angabe:Para:Run".
void InsertParaRuns(QTextCursor& Cursor, const std::vector<TRun>& Runs, std::size_t Para)
{
    // The href carries the run's index r in Runs, not a text position: for example, the third run
    // of paragraph 5 links to "angabe:5:2".
    for (std::size_t r = 0; r < Runs.size(); ++r) {
        const TRun& run = Runs[r];
        const TDisplayField field = DisplayFieldOf(run);
        if (!field.IsEntry) {
            Cursor.insertText(QStr(run.Text), RunFormat(run.Style));
            continue;
        }
        // Caption and tail keep the run's plain format; only the body gets the background, tooltip
        // and anchor, so only the body is clickable.
        const QTextCharFormat plain = RunFormat(run.Style);
        if (!field.Caption.empty())
            Cursor.insertText(QStr(field.Caption), plain);
        QTextCharFormat f = plain;
        f.setBackground(kEntryBackground);
        f.setToolTip(QStr(field.Tooltip));
        f.setAnchor(true);
        f.setAnchorHref(QStringLiteral("angabe:%1:%2").arg(Para).arg(r));
        if (field.Open) {
            f.setForeground(kOpenEntryText);
            f.setFontWeight(QFont::Bold);
        }
        // Blanks around the value widen the field a little, so a short one is easy to hit.
        Cursor.insertText(QStringLiteral("\u2009") + QStr(field.Body) + QStringLiteral("\u2009"), f);
        if (!field.Tail.empty())
            Cursor.insertText(QStr(field.Tail), plain);
    }
}

QByteArray Bytes(const TRichImage& Image)
{
    // fromRawData does not copy, so the bytes must stay alive and unchanged while the array is
    // used; Decode uses it only for the one read.
    return QByteArray::fromRawData(Image.Data.data(), static_cast<qsizetype>(Image.Data.size()));
}

// The picture decoded at Size (scaled while decoding where the format allows), or a null image.
QImage Decode(const TRichImage& Image, QSize Size)
{
    QByteArray data = Bytes(Image);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // Any kind other than ikPng is read as JPEG.
    QImageReader reader(&buffer, Image.Kind == ikPng ? QByteArrayLiteral("png") : QByteArrayLiteral("jpeg"));
    reader.setAutoTransform(true);
    // Without a valid size the image is decoded at its stored pixel size.
    if (Size.isValid())
        reader.setScaledSize(Size);
    return reader.read();
}

// A grey box with the text, drawn where a picture would not decode after all.
QImage PlaceholderImage(QSize Size, const QString& Text, const QFont& Font)
{
    // At least 40 by 20 pixels, so the frame and text have room even when the size asked for is
    // zero or tiny.
    QImage img(Size.expandedTo(QSize(40, 20)), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(kFrame);
    // Shrinking by one pixel keeps the right and bottom frame lines inside the image.
    p.drawRect(img.rect().adjusted(0, 0, -1, -1));
    QFont f = Font;
    f.setItalic(true);
    p.setFont(f);
    p.setPen(kPlaceholderText);
    p.drawText(img.rect(), Qt::AlignCenter | Qt::TextWordWrap, Text);
    return img;
}

} // namespace

TLangtextView::TLangtextView(QWidget* Parent) : QTextEdit(Parent)
{
    setReadOnly(true);
    setAccessibleName(QStringLiteral("Langtext"));
    // Links can be found but are not followed by QTextEdit; mouseReleaseEvent and keyPressEvent
    // act on them.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setUndoRedoEnabled(false);
    setAcceptDrops(false);
    // Mouse tracking sends mouseMoveEvent without a pressed button, so the cursor can change over
    // links.
    viewport()->setMouseTracking(true);
}

void TLangtextView::SetSource(TSource ASource)
{
    FSource = std::move(ASource);
}

void TLangtextView::Refresh()
{
    // The same text again (its content may have changed) keeps what was built
    // of it and where it was scrolled to; another text starts at its top.
    const TRichText* text = FSource ? FSource() : nullptr;
    const bool same = text == FShownText;
    FShownText = text;
    if (!same)
        FBudget = TDisplayBudget();
    // Build ends by moving the cursor to the start, which scrolls to the top; the old position is
    // put back only for the same text.
    const int scroll = verticalScrollBar()->value();
    Build();
    if (same)
        verticalScrollBar()->setValue(scroll);
}

void TLangtextView::SetShown(bool Shown)
{
    setVisible(Shown);
    setAccessibleName(Shown ? QStringLiteral("Langtext") : QString());
}

void TLangtextView::Build()
{
    const TRichText* paras = FSource ? FSource() : nullptr;
    // No source, or a source that returns null, gives an empty display and so an empty document.
    FDisplay = paras ? BuildLangtextDisplay(*paras, FBudget) : TLangtextDisplay();
    FBlockStart.clear();
    FPictureAt.clear();
    // Pictures are sized for the current width, so FitPictures does nothing until the pane's width
    // changes.
    FFitWidth = PictureWidth();
    FDecoded = 0;
    // A new build number gives every picture a new name, which loadResource and the document's
    // cache tell apart from earlier builds.
    ++FBuild;

    QTextDocument* doc = document();
    doc->clear();
    doc->setUndoRedoEnabled(false);
    QTextOption option = doc->defaultTextOption();
    option.setTabStopDistance(LangtextTabStop);
    doc->setDefaultTextOption(option);

    QTextCursor c(doc);
    c.beginEditBlock();
    bool freshBlock = true; // the cursor stands in an empty block of its own
    for (std::size_t k = 0; k < FDisplay.Blocks.size(); ++k) {
        const TDisplayBlock& b = FDisplay.Blocks[k];
        // The document starts with one empty block, and after a table the cursor at End already
        // stands in the empty block that follows it. Inserting a block in those cases would leave
        // a blank line.
        if (!freshBlock)
            c.insertBlock(QTextBlockFormat(), QTextCharFormat());
        freshBlock = false;
        // Starts are pushed in increasing order, which BlockAt's binary search needs; index k of
        // FBlockStart is display block k.
        FBlockStart.push_back(c.position());
        const int index = static_cast<int>(k);
        switch (b.Kind) {
        case TDisplayBlockKind::Text:
            InsertParaRuns(c, b.Runs, b.FirstPara);
            break;
        case TDisplayBlockKind::Table: {
            QTextTableFormat tf;
            tf.setBorder(1);
            tf.setBorderBrush(kFrame);
            tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            tf.setBorderCollapse(true);
            tf.setCellPadding(3);
            tf.setCellSpacing(0);
            // At least one column, since a block with zero columns would not give a usable table.
            QTextTable* table = c.insertTable(static_cast<int>(b.Rows.size()), std::max(1, b.Columns), tf);
            for (std::size_t r = 0; r < b.Rows.size(); ++r) {
                for (std::size_t col = 0; col < b.Rows[r].size(); ++col) {
                    QTextCursor cell = table->cellAt(static_cast<int>(r), static_cast<int>(col)).firstCursorPosition();
                    InsertRuns(cell, b.Rows[r][col]);
                }
            }
            // End leaves the table's cells for the block after it; that block is then used for the
            // next display block.
            c.movePosition(QTextCursor::End);
            freshBlock = true;
            break;
        }
        case TDisplayBlockKind::Picture: {
            const TDisplayPicture& p = b.Picture;
            if (p.Drawable) {
                const TShownSize size = PictureShownSize(p, FFitWidth);
                QTextImageFormat f;
                // Named by build and block: a picture of an earlier text is never taken for it.
                f.setName(kPictureScheme + QLatin1Char(':') + QString::number(FBuild) + QLatin1Char('-') +
                          QString::number(index));
                f.setWidth(size.W);
                f.setHeight(size.H);
                f.setToolTip(QStr(p.Caption) + QStringLiteral(" – Klick oder Eingabetaste zeigt es in voller Größe"));
                f.setAnchor(true);
                // The href holds the display block index, which OpenPicture looks up directly.
                f.setAnchorHref(QStringLiteral("bild:") + QString::number(index));
                // The position is recorded before insertImage, whose picture takes exactly one
                // character there; FitPictures selects that character.
                FPictureAt.emplace_back(c.position(), index);
                c.insertImage(f);
            } else {
                // A box where the picture would stand, as the report prints it.
                QTextTableFormat tf;
                tf.setBorder(1);
                tf.setBorderBrush(kFrame);
                tf.setBorderStyle(QTextFrameFormat::BorderStyle_Dashed);
                tf.setCellPadding(8);
                tf.setCellSpacing(0);
                QTextTable* box = c.insertTable(1, 1, tf);
                QTextCursor cell = box->cellAt(0, 0).firstCursorPosition();
                QTextCharFormat f;
                f.setFontItalic(true);
                f.setForeground(kPlaceholderText);
                f.setToolTip(QStr(p.Caption));
                cell.insertText(QStr(p.Placeholder), f);
                c.movePosition(QTextCursor::End);
                freshBlock = true;
            }
            break;
        }
        case TDisplayBlockKind::More: {
            QTextCharFormat f;
            f.setForeground(kLink);
            f.setFontUnderline(true);
            f.setAnchor(true);
            f.setAnchorHref(QStringLiteral("mehr"));
            c.insertText(QStr(b.MoreText), f);
            break;
        }
        }
    }
    c.endEditBlock();
    moveCursor(QTextCursor::Start);
}

int TLangtextView::PictureWidth() const
{
    // Both document margins plus 4 pixels are taken off: with a 400-pixel viewport and a margin of
    // 4, pictures fit into 388 pixels. The result is never below 16.
    const int margins = 2 * static_cast<int>(document()->documentMargin()) + 4;
    return std::max(16, viewport()->width() - margins);
}

void TLangtextView::FitPictures()
{
    const int width = PictureWidth();
    if (width == FFitWidth)
        return;
    FFitWidth = width;
    for (const auto& [position, index] : FPictureAt) {
        const TShownSize size = PictureShownSize(FDisplay.Blocks[static_cast<std::size_t>(index)].Picture, width);
        QTextCursor c(document());
        c.setPosition(position);
        c.setPosition(position + 1, QTextCursor::KeepAnchor);
        QTextImageFormat f = c.charFormat().toImageFormat();
        // Positions without an image, or images already at the right size, are skipped, so
        // unchanged pictures cause no new layout.
        if (!f.isValid() || (qRound(f.width()) == size.W && qRound(f.height()) == size.H))
            continue;
        f.setWidth(size.W);
        f.setHeight(size.H);
        c.setCharFormat(f);
    }
}

int TLangtextView::BlockAt(int Position) const
{
    // upper_bound finds the first start past Position, and the block before it holds the position.
    // With starts {0, 12, 30}, position 12 gives 1, 5 gives 0, and an empty table gives -1.
    auto it = std::upper_bound(FBlockStart.begin(), FBlockStart.end(), Position);
    return static_cast<int>(it - FBlockStart.begin()) - 1;
}

QVariant TLangtextView::loadResource(int Type, const QUrl& Name)
{
    if (Type != QTextDocument::ImageResource || Name.scheme() != kPictureScheme)
        return QTextEdit::loadResource(Type, Name);
    // The path is "build-index": the name "brisolt-bild:7-3" gives build 7 and block 3.
    const QStringList parts = Name.path().split(QLatin1Char('-'));
    bool buildOk = false, indexOk = false;
    const long long build = parts.size() == 2 ? parts[0].toLongLong(&buildOk) : -1;
    const int index = parts.size() == 2 ? parts[1].toInt(&indexOk) : -1;
    if (!buildOk || !indexOk || build != FBuild || index < 0 || index >= static_cast<int>(FDisplay.Blocks.size()) ||
        FDisplay.Blocks[static_cast<std::size_t>(index)].Kind != TDisplayBlockKind::Picture)
        return {};
    const TDisplayPicture& p = FDisplay.Blocks[static_cast<std::size_t>(index)].Picture;
    // Decoded once, at the natural size (never above the pixel size), and kept
    // by the document; the pane scales it down from there.
    const qreal ratio = devicePixelRatioF();
    // The logical size times the device pixel ratio keeps pictures sharp on high-DPI screens: 200
    // by 100 at ratio 2 asks for 400 by 200. When the pixel size is known and smaller, it is used
    // instead.
    QSize size(qRound(p.W * ratio), qRound(p.H * ratio));
    if (p.PxW > 0 && (size.width() > p.PxW || size.height() > p.PxH))
        size = QSize(p.PxW, p.PxH);
    // An empty size turns into QSize(), which decodes at the stored size.
    QImage image = Decode(*p.Image, size.isEmpty() ? QSize() : size);
    if (image.isNull())
        image = PlaceholderImage(QSize(qRound(p.W), qRound(p.H)), QStr(PictureNotDrawable), font());
    ++FDecoded;
    // addResource caches the image under its name, so later paints of this build do not call
    // loadResource again.
    document()->addResource(Type, Name, image);
    return image;
}

bool TLangtextView::event(QEvent* Event)
{
    // Ctrl+Z and Ctrl+Y stay the window's undo and redo.
    if (Event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(Event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
            key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y)) {
            // Ignoring the override and returning true claims none of these keys, so the window's
            // shortcuts receive them. Ctrl+Y is checked on its own because QKeySequence::Redo is a
            // different key on some platforms.
            Event->ignore();
            return true;
        }
    }
    return QTextEdit::event(Event);
}

void TLangtextView::resizeEvent(QResizeEvent* Event)
{
    QTextEdit::resizeEvent(Event);
    // Called after the base handler so that the viewport already has its new width.
    FitPictures();
}

void TLangtextView::FollowLink(const QString& Href)
{
    if (Href == QLatin1String("mehr"))
        ShowMore();
    else if (Href.startsWith(QLatin1String("bild:")))
        OpenPicture(Href.mid(5).toInt());
    else if (const QStringList at = Href.split(QLatin1Char(':')); at.size() == 3 && at[0] == QLatin1String("angabe") && FEntryClick)
        FEntryClick({at[1].toULongLong(), at[2].toULongLong()});
}

void TLangtextView::mouseReleaseEvent(QMouseEvent* Event)
{
    // Only the left button follows links; any other button gives an empty href and the default
    // handling.
    const QString href = Event->button() == Qt::LeftButton ? anchorAt(Event->position().toPoint()) : QString();
    // When text is selected, the release ends the selection instead of following the link under
    // it.
    if (!href.isEmpty() && !textCursor().hasSelection()) {
        FollowLink(href);
        Event->accept();
        return;
    }
    QTextEdit::mouseReleaseEvent(Event);
}

void TLangtextView::mouseMoveEvent(QMouseEvent* Event)
{
    QTextEdit::mouseMoveEvent(Event);
    const bool link = !anchorAt(Event->position().toPoint()).isEmpty();
    viewport()->setCursor(link ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void TLangtextView::keyPressEvent(QKeyEvent* Event)
{
    const int key = Event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && Event->modifiers() == Qt::NoModifier) {
        const int block = BlockAt(textCursor().position());
        // A block index of -1 (before the first block) skips the More check.
        if (block >= 0 && FDisplay.Blocks[static_cast<std::size_t>(block)].Kind == TDisplayBlockKind::More) {
            ShowMore();
            return;
        }
        // -1 is clamped to 0 so PictureBlockForKey always gets a valid start.
        const int picture = PictureBlockForKey(FDisplay, std::max(0, block));
        if (picture >= 0) {
            OpenPicture(picture);
            return;
        }
    }
    QTextEdit::keyPressEvent(Event);
}

void TLangtextView::ShowMore()
{
    const int scroll = verticalScrollBar()->value();
    // The number of paragraphs shown before the larger budget marks where the new part begins.
    const std::size_t shown = FDisplay.ParasShown;
    FBudget = MoreBudget(FBudget);
    Build();
    verticalScrollBar()->setValue(scroll);
    // The cursor goes to where the new part begins, so the keyboard goes on from there.
    for (std::size_t k = 0; k < FDisplay.Blocks.size(); ++k) {
        // The first block whose first paragraph was not shown before starts the new part.
        if (FDisplay.Blocks[k].FirstPara >= shown) {
            QTextCursor c(document());
            c.setPosition(FBlockStart[k]);
            setTextCursor(c);
            break;
        }
    }
}

void TLangtextView::OpenPicture(int Index)
{
    if (Index < 0 || Index >= static_cast<int>(FDisplay.Blocks.size()))
        return;
    const TDisplayBlock& b = FDisplay.Blocks[static_cast<std::size_t>(Index)];
    if (b.Kind != TDisplayBlockKind::Picture || !b.Picture.Drawable)
        return;
    // QSize() decodes at full stored size, unlike the scaled decode used inside the pane.
    QImage image = Decode(*b.Picture.Image, QSize());
    if (image.isNull())
        image = PlaceholderImage(QSize(320, 120), QStr(PictureNotDrawable), font());

    if (FPictureWindow)
        FPictureWindow->close();
    auto* window = new QDialog(this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStr(PictureWindowTitle(b.Picture)));
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(image));
    label->setAccessibleName(QStr(b.Picture.Caption));
    auto* scroll = new QScrollArea;
    scroll->setWidget(label);
    scroll->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    // The picture's size plus 24 pixels for the scroll area, bounded to nine tenths of the screen
    // and at least 200 by 120. A 3000 by 2000 picture on a 1920 by 1080 area opens at 1728 by 972.
    QSize want = image.size() + QSize(24, 24);
    if (const QScreen* screen = this->screen())
        want = want.boundedTo(screen->availableSize() * 9 / 10);
    window->resize(want.expandedTo(QSize(200, 120)));
    FPictureWindow = window;
    window->show();
}
