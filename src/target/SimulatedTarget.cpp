#include "SimulatedTarget.h"
