#pragma once
// A Bullet dynamics world set up the plain way its own samples do (default
// collision configuration, dynamic-tree broad phase, sequential impulse
// solver), falling at the engine's gravity: the anchors that step Bullet
// directly beside the engine's physics start from it.

#include <btBulletDynamicsCommon.h>

struct PlainBulletWorld {
    explicit PlainBulletWorld(int solver_iterations)
        : dispatcher(&configuration), world(&dispatcher, &broad_phase, &solver, &configuration)
    {
        world.setGravity(btVector3(0, 0, -9.8f));
        world.getSolverInfo().m_numIterations = solver_iterations;
    }
    PlainBulletWorld(const PlainBulletWorld&) = delete;
    PlainBulletWorld& operator=(const PlainBulletWorld&) = delete;

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broad_phase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
};
