#include "game/ui/widgets/CellView.h"
