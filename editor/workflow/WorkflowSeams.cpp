/*
 * Holds the single process-wide Seams, constructed on first call.
 */
#include "editor/workflow/WorkflowSeams.h"

namespace kestrix::ui::workflow
{

Seams& seams()
{
    static Seams instance;
    return instance;
}

} // namespace kestrix::ui::workflow
