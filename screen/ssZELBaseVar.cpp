/*
 * Defines the two shared zoom widths with their start values.
 */
#include "screen/ssZELBaseVar.h"

Integer BaseDesignWidth = 800;
Integer BaseZoomWidth = 0;
