// How the program's OpenMP threads wait for work.
#pragma once

// Makes the OpenMP threads sleep as soon as they wait (OMP_WAIT_POLICY
// "passive") instead of spinning on a core, unless the environment already
// chose. The runtime reads the setting once, when it is loaded: the program
// calls this from its pre-initialisation array, before any library's
// initialisers run.
void SetSleepingThreadWait();
