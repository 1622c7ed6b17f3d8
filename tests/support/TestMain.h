#pragma once

#include "common/IsolatedChild.h"

#include <QtTest>

// QTEST_MAIN and QTEST_GUILESS_MAIN with the child dispatch first: where there is no fork() a test
// program is started again as the child of its own isolated jobs.
#define SD_TEST_MAIN(TestObject)                                                                             \
    QTEST_MAIN_WRAPPER(TestObject, sd::runChildJobIfAsked(argc, argv); QTEST_MAIN_SETUP())
#define SD_TEST_GUILESS_MAIN(TestObject)                                                                     \
    QTEST_MAIN_WRAPPER(TestObject, sd::runChildJobIfAsked(argc, argv); QTEST_QAPP_SETUP(QCoreApplication))
