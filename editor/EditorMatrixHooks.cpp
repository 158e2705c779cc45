#include "editor/Editor.h"

#include "editor/matrix/KnobRegistry.h"
#include "editor/matrix/MatrixHooks.h"

// The editor's side of the knob registry and the matrix hooks, kept per processor so that two
// plug-in windows in one process never drive each other's knobs.
namespace kestrix::ui
{

// "Reveal in matrix" shows this window's Matrix view; a row hover repaints the editor unless the
// Matrix view is shown. Neither uses the destination index.
void Editor::installMatrixHooks()
{
    matrix::setMatrixHooks (
        processor, *this, [this] (int)
        { showView (View::Matrix); },
        [this] (int)
        {
            if (getCurrentView() != View::Matrix)
                repaint();
        });
}

void Editor::clearMatrixHooks()
{
    matrix::clearMatrixHooks (processor, *this);
}

void Editor::refreshLiveModulation()
{
    matrix::refreshKnobModulation (processor);
}

} // namespace kestrix::ui
