// Assignment of a part that moves its element lists instead of copying them.
#pragma once

class Parts1;

// What to = from gives, with the element lists moved: from keeps its own
// fields and is left with empty lists.
void TakeParts1(Parts1& to, Parts1& from);
