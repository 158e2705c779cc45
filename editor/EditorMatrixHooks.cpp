#include "editor/Editor.h"

// The editor's side of the knob registry and the matrix hooks. Until the registry is connected
// here, the knobs show no live modulation and "Reveal in matrix" and the row hover reach nothing.
namespace kestrix::ui
{

// To set: the reveal hook shows the Matrix view, the row-hover hook repaints the editor unless
// the Matrix view is shown; neither uses the destination index.
void Editor::installMatrixHooks()
{
}

// To empty both hooks, so that no knob or matrix row calls into a deleted editor.
void Editor::clearMatrixHooks()
{
}

// To run once per timer tick: every registered knob's live modulation ring.
void Editor::refreshLiveModulation()
{
}

} // namespace kestrix::ui
