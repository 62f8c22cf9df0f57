// The sorvane executable: the program over the production modules.
#include "main/ProductionFactory.h"
#include "main/SorvaneMain.h"

int main(int argc, char** argv)
{
    tamrix::sorvane::ProductionFactory factory;
    return tamrix::sorvane::sorvaneMain(argc, argv, factory);
}
