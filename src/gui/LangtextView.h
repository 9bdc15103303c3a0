#pragma once

// The detail pane's read-only long text. It renders the blocks that
// BuildLangtextDisplay decides: runs with their styles, tables, pictures
// scaled down to the pane's width, placeholder boxes, and a line that builds
// more of a long text when clicked. Pictures are decoded only when they are
// painted, at most at their natural size; a click on a picture, or Enter or
// Space, opens it at full size in a window of its own. The bidder's entries
// stand as fields in the text, open ones marked; a click on one fills it.

#include "app/LangtextDisplay.h"

#include <QDialog>
#include <QPointer>
#include <QTextEdit>

#include <functional>
#include <vector>


class TLangtextView : public QTextEdit {
    Q_OBJECT
public:
    // The paragraphs to show (none: an empty view), asked for at every Refresh
    // and when more of the text is wanted; the pointer is not kept.
    using TSource = std::function<const TRichText*()>;

    explicit TLangtextView(QWidget* Parent = nullptr);
    void SetSource(TSource ASource);
    // Called when the user clicks a bidder's entry of the text, with where it stands.
    using TEntryClick = std::function<void(TComplementAt)>;
    void SetEntryClick(TEntryClick AClick) { FEntryClick = std::move(AClick); }
    // Shows the source's paragraphs anew: a text not shown before as far as
    // the first budget, the text shown as far as it was built.
    void Refresh();
    // Shows or hides the view; only the shown one of it and the memo carries
    // the accessible name "Langtext", so that a screen reader finds one.
    void SetShown(bool Shown);

    const TLangtextDisplay& Display() const { return FDisplay; }
    // The display block at a position of the document; -1 before the first.
    int BlockAt(int Position) const;
    // Opens the picture of display block Index at full size.
    void OpenPicture(int Index);
    // The full-size window last opened, while it is open.
    QDialog* PictureWindow() const { return FPictureWindow; }
    // Pictures decoded so far (they are decoded when painted).
    int DecodedPictures() const { return FDecoded; }

protected:
    QVariant loadResource(int Type, const QUrl& Name) override;
    bool event(QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    TSource FSource;
    TEntryClick FEntryClick;
    TDisplayBudget FBudget;
    const TRichText* FShownText = nullptr; // compared only, never read: the text last shown
    TLangtextDisplay FDisplay;
    std::vector<int> FBlockStart;                 // document position where each display block starts
    std::vector<std::pair<int, int>> FPictureAt;  // position of each drawn picture, its block
    int FFitWidth = -1;                           // the width pictures were fitted to
    int FDecoded = 0;
    long long FBuild = 0; // counts the builds; picture names carry it
    QPointer<QDialog> FPictureWindow;

    void Build();
    void ShowMore();
    // Fits every picture to the pane's width, when that width changed.
    void FitPictures();
    int PictureWidth() const;
    // Follows a link of the document: "bild:3" opens the picture of block 3, "mehr" builds more.
    void FollowLink(const QString& Href);
};
