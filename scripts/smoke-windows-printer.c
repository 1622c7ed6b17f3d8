// The printer of scripts/smoke-windows.sh, made in its wine prefix: wine's PostScript driver with the
// PPD given, on the port given, as the default printer. Wine's spooler hands what is printed on a
// port to the command its registry names for it (ps2pdf there), so a print becomes a PDF on Linux.
//
// Usage: smoke-windows-printer NAME PPD PORT
#include <windows.h>
#include <winspool.h>

#include <stdio.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        fwprintf(stderr, L"usage: smoke-windows-printer NAME PPD PORT\n");
        return 2;
    }
    // A driver per printer, as wine makes them for the printers it finds: the PPD is the driver's data.
    DRIVER_INFO_3W driver = {0};
    driver.cVersion = 3;
    driver.pName = argv[1];
    driver.pEnvironment = L"Windows x64";
    driver.pDriverPath = L"wineps.drv";
    driver.pDataFile = argv[2];
    driver.pConfigFile = L"wineps.drv";
    driver.pDefaultDataType = L"RAW";
    if (!AddPrinterDriverExW(NULL, 3, (BYTE*)&driver, APD_COPY_NEW_FILES | APD_COPY_FROM_DIRECTORY)) {
        fwprintf(stderr, L"AddPrinterDriverEx failed: error %lu\n", GetLastError());
        return 1;
    }
    PRINTER_INFO_2W printer = {0};
    printer.pPrinterName = argv[1];
    printer.pPortName = argv[3];
    printer.pDriverName = argv[1];
    printer.pPrintProcessor = L"WinPrint";
    printer.pDatatype = L"RAW";
    printer.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    HANDLE handle = AddPrinterW(NULL, 2, (BYTE*)&printer);
    if (handle)
        ClosePrinter(handle);
    else if (GetLastError() != ERROR_PRINTER_ALREADY_EXISTS) {
        fwprintf(stderr, L"AddPrinter failed: error %lu\n", GetLastError());
        return 1;
    }
    if (!SetDefaultPrinterW(argv[1])) {
        fwprintf(stderr, L"SetDefaultPrinter failed: error %lu\n", GetLastError());
        return 1;
    }
    return 0;
}
