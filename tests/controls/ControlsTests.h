// Entry points of the test classes of the data-aware controls; each returns its number of failures.
#pragma once

int runDataSourceTests(int argc, char** argv);
int runEditBoxTests(int argc, char** argv);
int runChoiceControlTests(int argc, char** argv);
int runGridTests(int argc, char** argv);
int runNavigatorTests(int argc, char** argv);
