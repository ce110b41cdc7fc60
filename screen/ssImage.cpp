/*
 * Passes the owner on to the platform's image control, adding no behaviour.
 */
#include "screen/ssImage.h"

TssImage::TssImage(TComponent* AOwner) : TImage(AOwner) {}
