#include "platform/rtl/json.h"
