/*
 * Gives the interface's destructor and its moc code one home.
 */
#include "CafNetworkSide.h"

CCafNetworkSide::~CCafNetworkSide() = default;

#include "moc_CafNetworkSide.cpp"
