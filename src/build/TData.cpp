#include "build/TData.h"
