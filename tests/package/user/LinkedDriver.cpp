#include "dbexpress/dbxzel.h"

int main() { return dbx::LinkedDriver == getSQLDriverZEL ? 0 : 1; }
