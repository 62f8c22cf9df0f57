#include "sdk/SdkProxy.h"
