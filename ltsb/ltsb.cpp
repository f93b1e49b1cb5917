#include "ltsb/ltsb.hpp"
