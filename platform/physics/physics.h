// The physics layer: rigid bodies, colliders, queries and contacts, on Bullet.
#pragma once

#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/queries.h"
#include "platform/physics/rigidbody.h"
