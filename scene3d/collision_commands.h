// BASIC commands that test a sphere, an upright box or a ray, given in world
// coordinates, against the models of one object slot at one animation
// frame, each model placed by the current transform entry.
#pragma once

// 1 when the sphere touches a triangle of the slot's models, else 0.
double SPHEREHIT3D(double slot, double frame, double radius, double x, double y, double z);
// 1 when the box centred at (x, y, z), `width` wide in x and z and `height`
// high in y, overlaps a triangle of the slot's models, else 0.
double BOXHIT3D(double slot, double frame, double x, double y, double z, double width, double height);
// The distance along the ray to the nearest triangle ahead of the origin;
// without one, the negative distance of the nearest behind it; else 0.
double RAYHIT3D(double slot, double frame, double originX, double originY, double originZ, double directionX,
                double directionY, double directionZ);
