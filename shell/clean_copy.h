// Copies from a browser pane without the styles the browser would compute into the copy.
#pragma once

class QWebEnginePage;
class QWebEngineView;

namespace qinghe {

// Puts the selection of `page` on the clipboard as the document's own markup (the selected
// part of its HTML, with the elements around it that the selection cuts through, without
// highlights) and as plain text. An empty selection leaves the clipboard alone. The copy is made
// when the page answers, after this call returns.
void CopySelectionMarkup(QWebEnginePage& page);

// Makes the copy key of `view` (Ctrl+C, and the platform's other copy keys) copy with
// CopySelectionMarkup instead of the browser's own copy.
void InstallMarkupCopyKeys(QWebEngineView& view);

}  // namespace qinghe
