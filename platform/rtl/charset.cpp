#include "platform/rtl/charset.h"
