/*
 * Checks that GetPlayStatus writes "Playing" when the simulated player answers 1, then prints
 * Test's text for two drives, checking only its return value.
 */
#include "host/exports.h"
#include "simulated/world.h"
#include <gtest/gtest.h>
TEST(Smoke, PlayStatus) {
  sim::Reset(); sim::StartPlayer(); sim::Answer(104,0,1);
  char buf[64]="x";
  EXPECT_EQ(ReturnValue, GetPlayStatus(nullptr,0,buf,0,0,0));
  EXPECT_STREQ("Playing", buf);
  sim::Drive c{"C:\\",3,true,0,10737418240ull,4294967296ull}; sim::Drive d{"D:\\",5,false,0,0,0};
  sim::TheWorld().drives={c,d};
  char big[4096]; EXPECT_EQ(RunCommand, ::Test(nullptr,0,big,0,0,0)); printf("%s|%zu\n", big, strlen(big));
}
