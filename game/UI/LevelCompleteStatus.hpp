// How a stage's fight ended, as the fight-over screen shows it.
#pragma once

enum class LevelCompleteStatus : int { PIP_FAIL = 0, PIP_WIN = 1, LEVEL_COMPLETE = 2 };
