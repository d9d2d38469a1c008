#include "platform/anim/animator.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

namespace {

TEST(Animator, ParametersReadBackAndUnsetOnesReadAsZero) {
  testing_support::TestWorld world;
  auto* animator = world.engine().CreateObject("Fade")->AddComponent<rg::Animator>();
  EXPECT_FALSE(animator->GetBool("In"));
  EXPECT_EQ(animator->GetFloat("Speed"), 0.0f);
  EXPECT_FALSE(animator->HasParameter("In"));
  animator->SetBool("In", true);
  animator->SetFloat("Speed", 2.5f);
  animator->SetInteger("Mode", 3);
  EXPECT_TRUE(animator->GetBool("In"));
  EXPECT_EQ(animator->GetFloat("Speed"), 2.5f);
  EXPECT_EQ(animator->GetInteger("Mode"), 3);
  animator->SetBool("In", false);
  EXPECT_FALSE(animator->GetBool("In"));
}

TEST(Animator, ATriggerIsConsumedOnce) {
  testing_support::TestWorld world;
  auto* animator = world.engine().CreateObject("Robot")->AddComponent<rg::Animator>();
  EXPECT_FALSE(animator->ConsumeTrigger("Stomp"));
  animator->SetTrigger("Stomp");
  EXPECT_TRUE(animator->ConsumeTrigger("Stomp"));
  EXPECT_FALSE(animator->ConsumeTrigger("Stomp"));
  animator->SetTrigger("Stomp");
  animator->ResetTrigger("Stomp");
  EXPECT_FALSE(animator->ConsumeTrigger("Stomp"));
  // A copy carries its parameters, as an instantiated object does.
  animator->SetBool("Out", true);
  rg::GameObject* copy = world.engine().Instantiate(animator->gameObject());
  EXPECT_TRUE(copy->GetComponent<rg::Animator>()->GetBool("Out"));
}

}  // namespace
