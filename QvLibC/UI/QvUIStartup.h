// QvUIStartup.h: how the window toolkit joins the library start-up.
//
// The program's main (or a test) calls RegisterUIStartup before
// LibraryInitialize; it fills the toolkit's slots: InitColourScheme (after
// the screen metrics). The window registry adds its slot here.
#pragma once

void RegisterUIStartup();
