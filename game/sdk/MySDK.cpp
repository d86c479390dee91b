#include "game/sdk/MySDK.h"
