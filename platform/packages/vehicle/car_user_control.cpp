/*
 * Passes the named input axes and button to the CarController on the same object, and zeroes its
 * held controls when switched off.
 */
#include "platform/packages/vehicle/car_user_control.h"

#include "platform/input/virtual_input.h"
#include "platform/packages/vehicle/car_controller.h"

namespace rg {

RG_REGISTER(CarUserControl)

void CarUserControl::FixedUpdate() {
  CarController* car = GetComponent<CarController>();
  if (!car) return;
  const float steering = VirtualInput::GetAxis(steeringAxis);
  const float throttle = VirtualInput::GetAxis(throttleAxis);
  const float handbrake = VirtualInput::GetButton(handbrakeButton) ? 1.0f : 0.0f;
  // Move splits the one axis by sign: 0.7 gives accel 0.7 and footbrake 0, -0.4 gives accel 0 and
  // footbrake -0.4.
  car->Move(steering, throttle, throttle, handbrake);
}

void CarUserControl::OnDisable() {
  if (CarController* car = GetComponent<CarController>()) car->Move(0.0f, 0.0f, 0.0f, 0.0f);
}

}  // namespace rg
