#pragma once
// Enters (and leaves) a single-threaded COM apartment for the calling thread; nothing to do
// on platforms without COM.
void EnterComApartment();
void LeaveComApartment();
