// The game's screen templates under "Prefabs/Screens/": plain stand-ins of the start, game and
// level-complete screens that carry the flow's behaviour.
#pragma once

namespace content {

void RegisterScreenTemplates();

} // namespace content
