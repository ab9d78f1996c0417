#pragma once

// Each test class of this executable runs through one of these; they return the number of failures.
int runFakeClockTests(int argc, char** argv);
int runFileDialogOptionsTests(int argc, char** argv);
int runIniFileTests(int argc, char** argv);
int runScriptedDialogsTests(int argc, char** argv);
int runWidgetDialogsTests(int argc, char** argv);
