// The game reads and moves level progress through the gameplay kit's facade.
#pragma once

#include "kit/ZVGameplay/State/GameProgressManager.hpp"

using GameProgressManager = ZVGameplay::GameProgressManager;
